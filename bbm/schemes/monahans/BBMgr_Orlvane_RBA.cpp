/*
 * Builds a relocation table per socket, merges it into two pages of block 0 as they are fetched,
 * and reads the bad blocks back from a list already on the chip. TableBuild fills m_RelocPage_p
 * and m_RelocBlk_p; PageDataGet copies from the first and BlockNumTranslate follows the second.
 * The read-back runs in order: BB_InitialHandleBBMark clears the state, BB_TableAnalyzeResult
 * collects the lists, and BB_GetBadBlockInfo hands out the result once every active socket has
 * been read.
 */
#include "schemes/monahans/BBMgr_Orlvane_RBA.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "Raise.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

namespace {

// Header fields copied into page 0, as byte ranges of the table buffer.
constexpr uint32_t kHeaderRanges[][2] = {{68, 12}, {104, 8}, {132, 4}};
// Offset of the entries in the table buffer, behind the last header field. On the chip they go to
// the offset ListPlace gives instead.
constexpr uint32_t kEntriesAt = 176;
// The list slots a read-back looks at.
constexpr uint32_t kReadSlots = 64;

// Works bit by bit, lowest bit first, from 0xFFFF and without a final inversion, so no data at all
// gives 0xFFFF.
uint16_t Crc16Mcrf4xx(const uint8_t* data, uint32_t n) {
  uint16_t crc = 0xFFFF;
  for (uint32_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>(crc & 1u ? (crc >> 1) ^ 0x8408u : crc >> 1);
  }
  return crc;
}

}  // namespace

void GenerateECCandCRC_512(const uint8_t* sector, uint8_t* spare16) {
  uint8_t d[512];
  // Reverses each group of four: d[0] takes sector[3], and d[5] takes sector[4 + 3 - 1], which is
  // sector[6].
  for (uint32_t i = 0; i < 512; ++i) d[i] = sector[(i & ~3u) + 3 - (i & 3u)];
  // The cast drops the high byte of the CRC.
  const uint8_t crc = static_cast<uint8_t>(Crc16Mcrf4xx(d, 512));
  const HammingParity p = HammingParityGet(d, 512);
  // Odd-numbered parities fill the low half and even-numbered ones the high half: column parities
  // at bits 0-2 and 16-18, line parities at bits 3-11 and 19-27. Nine line pairs cover the 512
  // byte positions; bits 12-15 and 28-31 stay 0.
  uint32_t ecc = p.CP(1) | p.CP(3) << 1 | p.CP(5) << 2 | p.CP(0) << 16 | p.CP(2) << 17 | p.CP(4) << 18;
  for (unsigned n = 0; n < 9; ++n) ecc |= p.LP(2 * n + 1) << (3 + n) | p.LP(2 * n) << (19 + n);
  spare16[0] = 0x00;
  spare16[1] = spare16[2] = spare16[3] = crc;
  for (uint32_t c = 0; c < 3; ++c) StoreLE32(spare16 + 4 + 4 * c, ecc);
}

BBMgrOrlvaneRBA::BBMgrOrlvaneRBA(BB_SCHEME_CTOR_PARAMS)
    : ReservedPoolScheme(THIS_MODULE, max_bad_blocks, BB_SCHEME_CTOR_ARGS),
      m_dwSwapMode(2),
      m_dwManufactoryID(0xFF),
      m_dwDeviceID(0xFF),
      m_dwTableOffset(0),
      m_dwTableOffsetFull(0),
      m_iTableState{-1, -1, -1, -1},
      m_BadBlockInfo_p(nullptr),
      m_WorkPage_p{},
      m_iMaxErrBitsPerBlock(-1),
      m_iNoErrBitsStart(0),
      m_iNoErrBitsNum(0) {
  dbgprintf("BBMgrOrlvaneRBA: ctor\n");
}

BadBlockMgr* BBMgrOrlvaneRBA::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrOrlvaneRBA>(params); }

BBMgrOrlvaneRBA::~BBMgrOrlvaneRBA() {
  dbgprintf("BBMgrOrlvaneRBA: dtor\n");
  for (uint8_t*& page : m_WorkPage_p) {
    if (page) m_prog_api_p->MemFree(page);
    page = nullptr;
  }
  if (m_BadBlockInfo_p) m_prog_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

// For other page sizes both outputs are left untouched, so callers set them to 0 first where they
// go on to use them.
bool BBMgrOrlvaneRBA::ListPlace(uint32_t& page, uint32_t& offset) const {
  if (m_mainarea_sz_bytes == 512) return page = 30, offset = 0, true;
  if (m_mainarea_sz_bytes == 2048) return page = 63, offset = 1024, true;
  return false;
}

bool BBMgrOrlvaneRBA::Initialize() {
  BadBlockMgr::Initialize();
  FlashProgAPI* api = m_prog_api_p;
  if (!api->SFValueGet("Orl: Manufactory ID", &m_dwManufactoryID))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Missed Special Feature 'Orl: Manufactory ID'");
  if (!api->SFValueGet("Orl: Device ID", &m_dwDeviceID))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Missed Special Feature 'Orl: Device ID'");
  if (!api->SFValueGet("Orl: Number of Reserved blocks", &m_dwRsvBlocks))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Missed Special Feature 'Orl: Number of Reserved blocks'");
  if (m_dwRsvBlocks > m_dev_blocks)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE,
                        "the value of 'Orl: Number of Reserved blocks' is over range!");
  api->SFValueGet("Orl: Next Block of Reserved Area", &m_dwRsvAreaEnd);
  api->SFValueGet("Orl: Data Swap Mode", &m_dwSwapMode);
  char line[96];
  uint32_t v = 0;
  // Read through v because the setting is unsigned and the field signed: 0xFFFFFFFF becomes -1,
  // which is also the value without a setting.
  if (api->SFValueGet("Max Error Bits Per Block", &v)) m_iMaxErrBitsPerBlock = static_cast<int32_t>(v);
  std::snprintf(line, sizeof line, "Only #%d error-bits allowed at maximum per block\n",
                static_cast<int>(m_iMaxErrBitsPerBlock));
  MgrLogMsg(line, static_cast<int>(std::strlen(line)));
  if (api->SFValueGet("No Error Bits Area: Start Block", &v)) m_iNoErrBitsStart = static_cast<int32_t>(v);
  if (api->SFValueGet("No Error Bits Area: Num Blocks", &v)) m_iNoErrBitsNum = static_cast<int32_t>(v);
  std::snprintf(line, sizeof line, "#%d Block(s) from #%d DO NOT allow error-bits\n", static_cast<int>(m_iNoErrBitsNum),
                static_cast<int>(m_iNoErrBitsStart));
  MgrLogMsg(line, static_cast<int>(std::strlen(line)));

  uint32_t list_page = 0, list_offset = 0;
  if (ListPlace(list_page, list_offset)) {
    // For 2048 + 64 byte pages this gives 63 * 2048 + 1024 = 130048 without spare areas and 63 *
    // 2112 + 1024 = 134080 with them. TableBuild writes the first into the header, so it must be
    // set before a table is built.
    m_dwTableOffset = list_page * m_mainarea_sz_bytes + list_offset;
    m_dwTableOffsetFull = list_page * m_page_sz_bytes + list_offset;
  }
  PoolPrepare();
  // A refusal here shows when the page is first needed.
  for (uint8_t*& page : m_WorkPage_p)
    if (!page) page = static_cast<uint8_t*>(api->MemAlloc(m_page_sz_bytes));
  // One byte per block, with bit d set when socket d's list names that block. A repeated
  // Initialize keeps the buffer and its contents.
  if (!m_BadBlockInfo_p) {
    m_BadBlockInfo_p = static_cast<uint8_t*>(api->MemAlloc(m_dev_blocks));
    if (!m_BadBlockInfo_p) api->ExceptionThrow(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: m_BadBlockInfo_p");
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  }
  return true;
}

// For 0x12345678, mode 2 stores 78 56 34 12, mode 1 stores 34 12 78 56, and any other mode 12 34
// 56 78.
void BBMgrOrlvaneRBA::Put32(uint8_t* at, uint32_t v) const {
  if (m_dwSwapMode == 2) return StoreLE32(at, v);
  if (m_dwSwapMode == 1) return StoreLE16(at, static_cast<uint16_t>(v >> 16)), StoreLE16(at + 2, static_cast<uint16_t>(v));
  StoreBE32(at, v);
}

void BBMgrOrlvaneRBA::TableBuild(uint32_t dut) {
  uint8_t* t = m_RelocPage_p[dut];
  const uint32_t n = m_bad_blk_cnt[dut];
  std::memset(t, 0xFF, m_page_sz_bytes);
  // Only the low byte of each ID is kept, the device ID above the manufactory ID: 0xA1 and 0xEC
  // give 0xA1EC.
  Put32(t + 68, (m_dwDeviceID & 0xFF) * 256 + (m_dwManufactoryID & 0xFF));
  Put32(t + 72, m_pages_per_blk * m_main_size);
  Put32(t + 76, m_dev_blocks * m_pages_per_blk * m_main_size);
  Put32(t + 104, m_blk_bad_max);
  Put32(t + 108, m_dwTableOffset);
  Put32(t + 132, m_mainarea_sz_bytes);
  // Entries go behind the header here and to the list's offset in page T: only as many
  // as both places hold.
  uint32_t list_page = 0, list_offset = 0;
  ListPlace(list_page, list_offset);
  // The later of the two offsets limits the count. A 2112-byte page with its list at 1024 has room
  // for 1088 / 4 = 272 entries; a 528-byte page is limited by the header instead, to 352 / 4 = 88.
  const uint32_t from = list_offset > kEntriesAt ? list_offset : kEntriesAt;
  const uint32_t room = m_page_sz_bytes > from ? (m_page_sz_bytes - from) / 4 : 0;
  m_entries[dut] = n < room ? n : room;
  // Runs over all n bad blocks, not just those with room in the page, because the translation uses
  // m_RelocBlk_p as well.
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t rank = j + 1;
    // With an area end of 2048, the first bad block gets 2047 and the third 2045. When the area
    // end is smaller than the rank, 0xFFFFFFFF stands for no replacement.
    m_RelocBlk_p[dut][j] = m_dwRsvAreaEnd >= rank ? m_dwRsvAreaEnd - rank : 0xFFFFFFFFu;
    // The bad block goes in the high half and its replacement in the low half: 5 moved to 2047 is
    // 0x000507FF. Swap mode 2 stores that as FF 07 05 00, with the bad block in bytes 2 and 3,
    // where the read-back looks for it.
    if (j < m_entries[dut])
      Put32(t + kEntriesAt + 4 * j, m_bad_blk_list[dut][j].block << 16 | (m_RelocBlk_p[dut][j] & 0xFFFF));
  }
}

void BBMgrOrlvaneRBA::NoTable(uint32_t dut) {
  ReservedPoolScheme::NoTable(dut);
  const uint32_t n = m_bad_blk_cnt[dut];
  // TableBuild takes its entry count from here, so the count is set to 0 for the call and put back
  // afterwards. This also leaves m_entries at 0, and PageDataGet then copies no list.
  m_bad_blk_cnt[dut] = 0;
  TableBuild(dut);
  m_bad_blk_cnt[dut] = n;
}

void BBMgrOrlvaneRBA::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) {
  (void)bound;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t n = Relocated(d);
    uint32_t b = logical;
    // A chain through a moved pool end can come back to a block it passed: it ends after
    // as many steps as there are entries.
    for (uint32_t steps = 0; steps <= n; ++steps) {
      // A replacement can be bad itself. If 5 moved to 2047 and 2047 to 2046, the first step finds
      // 2047, the second 2046, and the third finds no entry and stops.
      uint32_t j = 0;
      while (j < n && m_bad_blk_list[d][j].block != b) ++j;
      if (j == n) break;
      b = m_RelocBlk_p[d][j];
    }
    phys[d] = b;
  }
  RangeCheck(phys);
}

void BBMgrOrlvaneRBA::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
    m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, THIS_MODULE, nullptr);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  uint32_t list_page = 0, list_offset = 0;
  if (block != 0 || !ListPlace(list_page, list_offset) || (page != 0 && page != list_page)) return;
  // Saved before the loop, because the first pass replaces data[0] with socket 0's work page and
  // the later sockets still need the original image.
  const uint8_t* image = data[0];
  // Sector 2 starts at byte 1024, where the list of a 2048-byte page begins.
  const uint32_t sector = page == 0 || m_mainarea_sz_bytes == 512 ? 0 : 2;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    // Makes up for an allocation that was refused in Initialize; here a second refusal is an
    // error.
    if (!m_WorkPage_p[d]) m_WorkPage_p[d] = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_WorkPage_p[d]) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, reserved_pool::kMemoryMessage);
    uint8_t* w = m_WorkPage_p[d];
    const uint8_t* t = m_RelocPage_p[d];
    std::memcpy(w, image, m_page_sz_bytes);
    if (page == 0)
      for (const auto& range : kHeaderRanges) std::memcpy(w + range[0], t + range[0], range[1]);
    else
      std::memcpy(w + list_offset, t + kEntriesAt, 4 * m_entries[d]);
    // Follows the copies because the code and CRC cover the bytes just merged in. For the list
    // page of a 2048 + 64 chip they go to bytes 2080-2095; a page without room for the 16 bytes
    // gets none.
    if (m_mainarea_sz_bytes + 16 * sector + 16 <= m_page_sz_bytes)
      GenerateECCandCRC_512(w + 512 * sector, w + m_mainarea_sz_bytes + 16 * sector);
    data[d] = w;
  }
}

int BBMgrOrlvaneRBA::BB_InitialHandleBBMark() {
  // State -1 means that the socket's list has not been read. The block bytes are cleared too,
  // since the analysis only ever sets bits in them.
  for (int32_t& state : m_iTableState) state = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgrOrlvaneRBA::BB_TableQueryPage(int index, int& block, int& page) {
  if (index != 0) return 0;
  uint32_t list_page = 0, list_offset = 0;
  block = 0;
  if (ListPlace(list_page, list_offset)) page = static_cast<int>(list_page);
  return 1;
}

int BBMgrOrlvaneRBA::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  if (index != 0 || !pages || !m_BadBlockInfo_p) return 0;
  uint32_t list_page = 0, list_offset = 0;
  ListPlace(list_page, list_offset);
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  std::vector<uint8_t> words(2 * std::size_t{m_page_words});
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(active & (1u << d)) || !pages[d]) continue;
    // The table buffer serves as work space here, so a table built earlier is gone until
    // TableBuild runs again.
    uint8_t* t = m_RelocPage_p[d];
    std::memset(t, 0xFF, m_page_sz_bytes);
    // The words in the target's order, then the bus's bytes as the chip holds them.
    for (uint32_t w = 0; w < m_page_words; ++w) StoreBE16(words.data() + 2 * w, pages[d][w]);
    BBTable_Flexmemcpy(t, words.data(), m_page_size + m_spare_size, 0);
    BBMgr_SwapEndian(t, 0, nullptr, 0);
    for (uint32_t k = 0; k < kReadSlots && list_offset + 4 * k + 4 <= m_page_sz_bytes; ++k) {
      const uint8_t* slot = t + list_offset + 4 * k;
      // An empty slot is skipped rather than taken as the end, so entries behind a gap still
      // count.
      if (slot[2] == 0xFF && slot[3] == 0xFF) continue;
      const uint32_t bad = slot[2] + 256u * slot[3];
      // Sockets share the byte: block 5 named by sockets 0 and 2 ends up as 0x05.
      if (bad < m_dev_blocks) m_BadBlockInfo_p[bad] |= static_cast<uint8_t>(1u << d);
    }
    m_iTableState[d] = 0;
  }
  return 1;
}

int BBMgrOrlvaneRBA::BB_GetBadBlockInfo(uint8_t* table) {
  if (!table || !m_BadBlockInfo_p) return 0;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  // One active socket without a read list refuses the whole answer; inactive sockets do not
  // matter. The caller's table needs m_dev_blocks bytes.
  for (uint32_t d = 0; d < kDuts; ++d)
    if (active & (1u << d) && m_iTableState[d] == -1) return 0;
  std::memcpy(table, m_BadBlockInfo_p, m_dev_blocks);
  return 1;
}

int BBMgrOrlvaneRBA::ErrorBitsAllowedPerSector(int logical_block) {
  // Held in 64 bits so that start plus count cannot overflow. With start 0 and count 1, block 0
  // gives 0 and block 1 gives -1; without the settings the area is empty and every block gives -1.
  const int64_t start = m_iNoErrBitsStart;
  return start <= logical_block && logical_block < start + m_iNoErrBitsNum ? 0 : -1;
}

BB_SCHEME_MODULE(222, "Orlvane RBA style", BBMgrOrlvaneRBA::Construct)
