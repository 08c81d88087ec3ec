/*
 * Adds a bad block table pair and its own factory mark scan to the generic partition scheme. The
 * constructor prepares the blank page, the compare pattern and a table page per DUT, and
 * Initialize checks the geometry they depend on. In the scan, BB_MarkAnalyzePageResult gathers
 * marks in m_bb_info, which BB_GetBadBlockInfo copies out. Ordinary blocks go to the base class,
 * while PageDataGet builds the table pages on request.
 */
#include "BBMgr_MPF_Uboot.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImxSupport.h"
#include "Raise.h"

namespace {
constexpr uint32_t kMainBytes = 2048;
constexpr uint32_t kSpareBytes = 64;
}  // namespace

BBMgr_MPF_Uboot::BBMgr_MPF_Uboot(BB_SCHEME_CTOR_PARAMS) : BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS) {
  const uint32_t bytes = m_page_sz_bytes;
  // The allocations return null instead of throwing, so all of them can be tested together and
  // released in one place.
  m_blank_page = new (std::nothrow) uint8_t[bytes];
  for (uint8_t*& page : m_table_page) page = new (std::nothrow) uint8_t[bytes];
  m_mark_data = new (std::nothrow) uint16_t[bytes];
  m_mark_mask = new (std::nothrow) uint16_t[bytes];
  m_bb_info = new (std::nothrow) uint8_t[m_dev_blocks]();
  bool all = m_blank_page && m_mark_data && m_mark_mask && m_bb_info;
  for (uint8_t* page : m_table_page) all = all && page;
  // The destructor does not run for a constructor that raises.
  if (!all) {
    delete[] m_blank_page;
    for (uint8_t* page : m_table_page) delete[] page;
    delete[] m_mark_data;
    delete[] m_mark_mask;
    delete[] m_bb_info;
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not Enough Available memory.");
  }
  std::memset(m_blank_page, 0xFF, bytes);
  for (uint32_t i = 0; i < bytes; ++i) {
    m_mark_data[i] = 0x00FF;
    m_mark_mask[i] = 0x00FF;
  }
  // The mask is zero at the mark positions and 0x00FF elsewhere; a position outside the page is
  // passed over.
  for (uint32_t word : kMarkWords)
    if (word < bytes) m_mark_mask[word] = 0;
}

BadBlockMgr* BBMgr_MPF_Uboot::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MPF_Uboot>(params); }

BBMgr_MPF_Uboot::~BBMgr_MPF_Uboot() {
  delete[] m_blank_page;
  for (uint8_t* page : m_table_page) delete[] page;
  delete[] m_mark_data;
  delete[] m_mark_mask;
  delete[] m_bb_info;
}

bool BBMgr_MPF_Uboot::Initialize() {
  BBMgr_GenericMPF::Initialize();
  // Four blocks share a table byte, so 8192 blocks need 2048 bytes.
  if (uint64_t{m_page_size} * m_bus_width / 8 < m_dev_blocks / 4)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Bad block manager does not support creating tables larger than 1 page.");
  // The page rearrangement and the mark positions are those of a 2048 + 64-byte page.
  if (m_bus_width != 8 || m_mainarea_sz_bytes != kMainBytes || m_spare_sz_bytes != kSpareBytes ||
      m_dev_blocks < kTableArea || !LinBBTFormatFits(*this, kTableFormat))
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  // Both table blocks are always programmed, verified and read.
  for (uint32_t block = m_dev_blocks - kTableBlocks; block < m_dev_blocks; ++block) {
    m_prog_api_p->SectorSelectSet(1, block, 1);
    m_prog_api_p->SectorSelectCommit();
  }
  return true;
}

// Table blocks map to themselves and cannot move away from a bad block, which is why
// BadBlocksReadNotify fails a DUT with one in the table area.
void BBMgr_MPF_Uboot::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical < m_dev_blocks - kTableBlocks) return BBMgr_GenericMPF::BlockNumTranslate(logical, phys);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
}

void BBMgr_MPF_Uboot::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  if (block < m_dev_blocks - kTableBlocks) return BBMgr_GenericMPF::PageDataGet(block, page, mode, data, info);
  if (page != 0) return GetBlankPage(mode, data);
  // The distance from the device's end picks the copy: 1, the last block, is the main table, and a
  // larger one the mirror.
  GetBBTable(m_dev_blocks - block, mode, data);
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, uint8_t* data[4]) {
  mode = DATA_MODE_GANG;
  data[0] = m_blank_page;
}

void BBMgr_MPF_Uboot::GetBBTable(uint32_t type, DATA_MODE_E& mode, uint8_t* data[4]) {
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    LinBBTPageBuild(*this, kTableFormat, type == 1 ? LinBBT::BBT_MAIN : LinBBT::BBT_MIRROR, d, m_table_page[d]);
    // The page belongs to this object and is rebuilt at each request, so the pointer's content
    // lasts until the next one.
    data[d] = m_table_page[d];
  }
}

// The base class runs first and its answer is returned unchanged; a bad block in the table area
// fails the DUT but does not alter it.
bool BBMgr_MPF_Uboot::BadBlocksReadNotify() {
  const bool stop = BBMgr_GenericMPF::BadBlocksReadNotify();
  for (uint32_t d = 0; d < kDuts; ++d) {
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      const uint32_t block = m_bad_blk_list[d][i].block;
      if (block < m_dev_blocks - kTableArea) continue;
      char line[96];
      std::snprintf(line, sizeof line, "Device failed due to bad block in table area: skt:%d blkNum:%d",
                    static_cast<int>(d), static_cast<int>(block));
      m_prog_api_p->EvtLogPost(line);
      m_prog_api_p->SocketFailReport(AlgorithmTypes::BB_SCAN, static_cast<uint8_t>(1u << d), 0, 0);
      // One report per DUT is enough.
      break;
    }
  }
  return stop;
}

int BBMgr_MPF_Uboot::BB_InitialHandleBBMark() {
  // Marks of an earlier scan must not carry over to the next chips.
  std::memset(m_bb_info, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkQueryPage(int index, int block, int& page, uint16_t* compare_data,
                                      uint16_t* compare_mask) {
  (void)block;
  // The index serves directly as the page number within the block.
  page = index;
  // The engine compares one page of bus words.
  std::memcpy(compare_data, m_mark_data, sizeof(uint16_t) * m_page_words);
  std::memcpy(compare_mask, m_mark_mask, sizeof(uint16_t) * m_page_words);
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) {
  (void)index;
  uint16_t all = 0xFFFF;
  // A bit survives only if it is set in every mark word: 0x03 and 0x01 leave 0x01. A mark word
  // outside the page clears the result.
  for (uint32_t word : kMarkWords) all &= word < m_page_words ? result[word] : 0;
  // A zero result writes nothing, so a mark found on an earlier page of the block stays.
  if (all && block >= 0 && static_cast<uint32_t>(block) < m_dev_blocks)
    m_bb_info[block] = static_cast<uint8_t>(all & 0xFF);
  return 0;
}

int BBMgr_MPF_Uboot::BB_GetBadBlockInfo(uint8_t* table) {
  if (!table) return 0;
  // The caller's table must have room for m_dev_blocks bytes, and its former content is replaced.
  std::memcpy(table, m_bb_info, m_dev_blocks);
  return 1;
}

BB_SCHEME_MODULE(184, "Multiple Partition Uboot", BBMgr_MPF_Uboot::Construct)
