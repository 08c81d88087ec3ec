/*
 * Finds factory bad blocks by comparing chosen main-area bytes with the erased value. Initialize
 * allocates the result table and reads where the mark lies; after that a scan clears the table,
 * asks for each page with its compare mask, and feeds the mismatches back. The analysis gathers
 * them per block in m_BBTable, which is copied out at the end. The query and the analysis must
 * agree on offset and length, so both use m_bbm_main_offset and MarkEntries.
 */
#include "BBMgr_QMPwithSpecialBBM.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

// A set bit in a mask excludes that data bit from the comparison, so all ones ignores the entry
// and zero compares all 16 bits.
constexpr uint16_t kCompareNothing = 0xFFFF;
constexpr uint16_t kCompareWord = 0x0000;
constexpr uint16_t kCompareLowByte = 0xFF00;

}  // namespace

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS), m_bbm_main_bytes(static_cast<uint16_t>(m_dev_word_size)) {
  dbgprintf("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
  dbgprintf("BBMgr_QMP_spBBM Destruct()\n");
  heap_free(m_BBTable);
  m_BBTable = nullptr;
}

BadBlockMgr* BBMgr_QMP_spBBM::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_QMP_spBBM>(params); }

void BBMgr_QMP_spBBM::MarkSettingsRead() {
  const auto read = [&](const char* name, uint16_t& field, uint16_t fallback, uint64_t bound) {
    field = fallback;
    uint32_t value = 0;
    // A value beyond its bound is ignored rather than clamped.
    if (m_prog_api_p->SFValueGet(name, &value) && value <= bound) field = static_cast<uint16_t>(value);
  };
  // Each bound is inclusive and computed without wrap-around; a field is 16 bits wide.
  const uint64_t pages = std::min<uint64_t>(m_pages_per_blk, 0x10000);
  // The first page is read before the count because it limits it. With 64 pages and first page 63,
  // a count of 2 is refused, the default of 2 stays, and the final minimum cuts it to 1.
  read("BBM location Page within Block", m_bbm_first_page, 0, pages - 1);
  read("BBM location Pages", m_bbm_page_count, 2, pages - m_bbm_first_page);
  const uint64_t words = std::min<uint64_t>(m_page_size, 0x10000);
  read("BBM location in Main Area", m_bbm_main_offset, 0, words - 1);
  // The length may run to the end of the main area: with 1024 words of 2 bytes and offset 1000, up
  // to 48 bytes.
  read("BBM bytes in Main Area", m_bbm_main_bytes, static_cast<uint16_t>(m_dev_word_size),
       std::min<uint64_t>((words - m_bbm_main_offset) * m_dev_word_size, 0xFFFF));
  // A count left at its default must not reach past the block either.
  m_bbm_page_count = static_cast<uint16_t>(std::min<uint64_t>(m_bbm_page_count, pages - m_bbm_first_page));
}

bool BBMgr_QMP_spBBM::Initialize() {
  dbgprintf("BBMgr_QMP_spBBM Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
  // A repeated Initialize keeps the table and its contents; BB_InitialHandleBBMark is what clears
  // it for a new scan.
  if (!m_BBTable) {
    m_BBTable = static_cast<uint8_t*>(heap_alloc(m_dev_blocks));
    if (!m_BBTable) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not Enough Available Memory., NULL == m_BBTable\n");
    std::memset(m_BBTable, 0, m_dev_blocks);
  }
  MarkSettingsRead();
  char line[128];
  m_prog_api_p->EvtLogPost("If use the BBM specified BBM detection, then:\n");
  std::snprintf(line, sizeof line,
                "BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
                m_bbm_main_offset, m_bbm_main_bytes);
  m_prog_api_p->EvtLogPost(line);
  std::snprintf(line, sizeof line, "In page #%d to #%d, (0 based) of each block\n", m_bbm_first_page,
                m_bbm_first_page + m_bbm_page_count - 1);
  m_prog_api_p->EvtLogPost(line);
  m_prog_api_p->EvtLogPost("----------------------------------------------\n");
  return true;
}

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
  if (m_BBTable) std::memset(m_BBTable, 0, m_dev_blocks);
  return true;
}

int BBMgr_QMP_spBBM::BB_MarkGetNumPages(int block) {
  (void)block;
  return m_bbm_page_count;
}

uint32_t BBMgr_QMP_spBBM::MarkEntries() const {
  if (m_dev_word_size == 1) return m_bbm_main_bytes;
  // An odd length rounds up, so 3 bytes take two words.
  if (m_dev_word_size == 2) return (m_bbm_main_bytes + 1u) / 2;
  HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "DEVICE WIDTH not supported!\n");
  return 0;
}

int BBMgr_QMP_spBBM::BB_MarkQueryPage(int index, int block, int& page, uint16_t* compare_data, uint16_t* compare_mask) {
  (void)block;
  page = m_bbm_first_page + index;
  const uint32_t entries = MarkEntries();
  // Everything is excluded first, then the loop below opens only the mark's entries.
  for (uint32_t i = 0; i < m_page_size; ++i) compare_data[i] = compare_mask[i] = kCompareNothing;
  // On an 8-bit bus only the low byte of an entry carries data; on a 16-bit bus an odd
  // length ends on the low-order byte of its last word.
  for (uint32_t i = 0; i < entries; ++i) {
    const bool half = m_dev_word_size == 2 && (m_bbm_main_bytes & 1u) && i + 1 == entries;
    // A 3-byte mark on a 16-bit bus gets mask 0x0000 for its first word and 0xFF00 for its second.
    compare_mask[m_bbm_main_offset + i] = m_dev_word_size == 1 || half ? kCompareLowByte : kCompareWord;
  }
  return true;
}

int BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) {
  (void)index;
  const uint32_t entries = MarkEntries();
  uint16_t bits = 0;
  for (uint32_t i = 0; i < entries; ++i) bits = static_cast<uint16_t>(bits | result[m_bbm_main_offset + i]);
  bits &= 0xF;
  // Results add up over the pages of a block: 0x1 from one page and 0x4 from the next leave 0x5 in
  // the table, while each call returns only its own page's bits.
  if (m_BBTable && block >= 0 && static_cast<uint32_t>(block) < m_dev_blocks)
    m_BBTable[block] = static_cast<uint8_t>(m_BBTable[block] | bits);
  return bits;
}

int BBMgr_QMP_spBBM::BB_GetBadBlockInfo(uint8_t* table) {
  if (m_BBTable) std::memcpy(table, m_BBTable, m_dev_blocks);
  return true;
}

BB_SCHEME_MODULE(219, "QMP with Special BB Mark", BBMgr_QMP_spBBM::Construct)
