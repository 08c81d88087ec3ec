#include "BBMgr_MTK_YLD.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "RbaArea.h"
#include "ecc/Hamming.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {
constexpr uint32_t kChunk = 256;
constexpr uint32_t kChunks = 8;            // the first 2048 main bytes
constexpr uint32_t kParitySpare = 64;      // four 16-byte groups
constexpr uint32_t kMaxTableBlock = 0xFFFF;  // the tables hold u16 block numbers
}  // namespace

BBMgr_MTK_YLD::BBMgr_MTK_YLD(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_ucBusWidth(bus_width) {}

BadBlockMgr* BBMgr_MTK_YLD::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK_YLD>(params); }

BBMgr_MTK_YLD::~BBMgr_MTK_YLD() {
  dbgprintf("BBMgr_MTK_YLD: dtor\n");
  heap_free(m_heap_p);
}

bool BBMgr_MTK_YLD::Initialize() {
  SFValueGetPrivate(m_BBTSizeName, &m_usBBTSize, __LINE__, THIS_MODULE);
  SFValueGetPrivate(m_BitMaskSizeName, &m_usBitMaskSize, __LINE__, THIS_MODULE);
  dbgprintf("m_usBBTSize = %d\n", static_cast<int>(m_usBBTSize));
  dbgprintf("m_usBitMaskSize = %d\n", static_cast<int>(m_usBitMaskSize));
  // The pool sizes the lists: one that cannot fit the device is refused before they are
  // allocated, as the area check would refuse it after.
  if (uint64_t{m_usBBTSize} + 2 > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA area exceeds device size.");
  m_usRBABlkAmount = m_usBBTSize + 2;
  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  m_usUBAStartNo = 0;
  m_blk_bad_max = m_usBBTSize;
  BadBlockMgr::Initialize();

  m_PCBPageBytes = m_page_sz_bytes;
  // Tables that do not fit their pages, or block numbers they cannot hold, would be cut.
  if (m_dev_blocks > kMaxTableBlock + 1)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Device blocks exceed the 16-bit bad block table.");
  if (m_usBitMaskSize > m_mainarea_sz_bytes)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Bit Mask Table Size exceeds page size.");
  if (TableSlice() == 0 || 4 + uint64_t{TablePages()} > m_pages_per_blk)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Bad Block Table Size exceeds block size.");
  if (m_page_size > 512 && (m_mainarea_sz_bytes < kChunk * kChunks || m_spare_sz_bytes < kParitySpare)) {
    dbgprintf("m_page_size = %d\n", static_cast<int>(m_page_size));
    HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Not defined spare area.");
  }

  heap_free(m_heap_p);
  m_heap_p = nullptr;
  const uint64_t per_dut = uint64_t{m_usBBTSize} + m_usBitMaskSize + m_PCBPageBytes;
  const uint64_t bytes = kDuts * per_dut;
  m_heap_p = bytes <= 0x7FFFFFFFu ? static_cast<uint8_t*>(heap_alloc(static_cast<uint32_t>(bytes))) : nullptr;
  if (!m_heap_p) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  std::memset(m_heap_p, 0xFF, static_cast<std::size_t>(bytes));
  uint8_t* next = m_heap_p;
  for (uint32_t d = 0; d < kDuts; ++d) {
    m_BBT_p[d] = next, next += m_usBBTSize;
    m_BitMask_p[d] = next, next += m_usBitMaskSize;
    m_WorkPage_p[d] = next, next += m_PCBPageBytes;
  }

  const RbaArea area{m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo};
  RbaAreaCheck(*this, THIS_MODULE, area);
  m_ImageAreaBlks = RbaImageAreaBlocks(*this, THIS_MODULE, area);

  // Blocks between a short image area and the pool get no data: out with the pool.
  for (uint32_t b = m_ImageAreaBlks; b < m_dev_blocks - 2; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
  m_prog_api_p->SectorSelectCommit();
  return true;
}

void BBMgr_MTK_YLD::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical < m_ImageAreaBlks)
    return RbaImageTranslate(*this, THIS_MODULE, {m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo}, logical, phys);
  if (logical >= m_dev_blocks || logical < m_dev_blocks - 2) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  const uint32_t k = logical == m_dev_blocks - 1 ? 0 : 1;
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_TableBlk[d][k];
}

uint32_t BBMgr_MTK_YLD::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  (void)page;
  return RbaWordsProg(*this, block >= m_ImageAreaBlks);
}

uint32_t BBMgr_MTK_YLD::NumWordsReadPerPageGet(uint32_t block, uint32_t page) {
  (void)block, (void)page;
  return RbaWordsRead(*this);
}

bool BBMgr_MTK_YLD::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return CalculateReplacementBlks();
}

bool BBMgr_MTK_YLD::CalculateReplacementBlks() {
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t n = m_bad_blk_cnt[d];
    auto report = [&] {
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
    };
    uint8_t* mask = m_BitMask_p[d];
    uint8_t* table = m_BBT_p[d];
    std::memset(mask, 0xFF, m_usBitMaskSize);
    // A table left from an earlier power-up must not survive a failed one.
    std::memset(table, 0xFF, m_usBBTSize);
    if (n > m_blk_bad_max) {
      EvtLogPostF("Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(n),
                  static_cast<int>(d + 1));
      report();
      continue;
    }
    m_TableBlk[d][0] = SkipFromTop(d, m_dev_blocks - 1);
    m_TableBlk[d][1] = SkipFromTop(d, m_dev_blocks - 2);
    // Replacements stop below the second table block; an entry left without one keeps
    // its own block, and the DUT is reported.
    const uint32_t floor = m_TableBlk[d][1];
    uint32_t next = m_usRBAStartNo;
    uint32_t entries = 0;
    bool pool_short = false;
    int mask_short = -1;
    for (uint32_t i = 0; i < n; ++i) {
      BadBlkTable& entry = m_bad_blk_list[d][i];
      const uint32_t b = entry.block;
      entry.extra = b;
      if (b >= m_usRBAStartNo) continue;
      while (next < floor && ListedBad(d, next)) ++next;
      if (next < floor) entry.extra = next++;
      else pool_short = true;
      if (b >> 3 < m_usBitMaskSize) mask[b >> 3] = static_cast<uint8_t>(mask[b >> 3] & ~(1u << (b & 7)));
      else if (mask_short < 0) mask_short = static_cast<int>(b);
      ++entries;
    }
    m_NextFreeBlk[d] = next;
    const bool table_short = uint64_t{entries} * 2 > m_usBBTSize;
    if (!pool_short && !table_short && mask_short < 0) {
      uint8_t* at = table;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t b = m_bad_blk_list[d][i].block;
        if (b >= m_usRBAStartNo) continue;
        *at++ = static_cast<uint8_t>(b);
        *at++ = static_cast<uint8_t>(b >> 8);
      }
      continue;
    }
    if (pool_short || table_short)
      EvtLogPostF("Bad block Table overflow : %d bad blocks on DUT%d \n", static_cast<int>(n), static_cast<int>(d + 1));
    if (mask_short >= 0)
      EvtLogPostF("Bit Mask Table too small for block %d on DUT%d \n", mask_short, static_cast<int>(d + 1));
    report();
  }
  return stop;
}

void BBMgr_MTK_YLD::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
  if (block >= m_dev_blocks || page >= m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  if (block < m_ImageAreaBlks) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block < m_dev_blocks - 2) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (page != 0 && page != 3 && (page < 4 || page >= 4 + TablePages())) return;
  const uint8_t* image = data[0];
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    TablePagePatch(d, block, page, image);
    data[d] = m_WorkPage_p[d];
  }
}

void BBMgr_MTK_YLD::TablePagePatch(uint32_t d, uint32_t block, uint32_t page, const uint8_t* image) {
  uint8_t* work = m_WorkPage_p[d];
  std::memcpy(work, image, m_PCBPageBytes);
  // The tables are laid out in the chip's little-endian view of a 16-bit word.
  const bool wide = m_bus_width == 16;
  if (wide) BBMgr_SwapEndian(work, m_PCBPageBytes, nullptr, 16);
  if (page == 0) {
    work[12] = static_cast<uint8_t>(m_NextFreeBlk[d]);
    work[13] = static_cast<uint8_t>(m_NextFreeBlk[d] >> 8);
  } else if (page == 3) {
    dbgprintf("Make BitMaskTable : blk = %d, page = %d\n", static_cast<int>(block), static_cast<int>(page));
    std::memcpy(work, m_BitMask_p[d], m_usBitMaskSize);
  } else {
    dbgprintf("Make BadBlkTable : blk = %d, page = %d\n", static_cast<int>(block), static_cast<int>(page));
    const uint32_t from = (page - 4) * TableSlice();
    const uint32_t left = m_usBBTSize - from;
    std::memcpy(work, m_BBT_p[d] + from, left < TableSlice() ? left : TableSlice());
  }
  if (m_page_size > 512) UpdateECCLargeBlk(work, work + m_mainarea_sz_bytes);
  if (wide) BBMgr_SwapEndian(work, m_PCBPageBytes, nullptr, 16);
}

void BBMgr_MTK_YLD::UpdateECCLargeBlk(const uint8_t* page, uint8_t* spare) {
  for (uint32_t c = 0; c < kChunks; ++c) {
    const uint8_t* chunk = page + kChunk * c;
    const uint16_t p1 = calculate_ecc1(chunk);
    const uint16_t p0 = calculate_ecc2(chunk);
    uint8_t* at = spare + 8 + 16 * (c >> 1) + 4 * (c & 1);
    at[0] = static_cast<uint8_t>(p1);
    at[1] = static_cast<uint8_t>(p1 >> 8);
    at[2] = static_cast<uint8_t>(p0);
    at[3] = static_cast<uint8_t>(p0 >> 8);
  }
}

// Bit index bits 0-2 are the bit number (the column parities), bits 3-10 the byte index
// (the line parities).
uint16_t BBMgr_MTK_YLD::calculate_ecc1(const uint8_t* chunk) {
  const HammingParity p = HammingParityGet(chunk, kChunk);
  uint32_t v = p.CP(1) | p.CP(3) << 1 | p.CP(5) << 2;
  for (unsigned j = 0; j < 8; ++j) v |= p.LP(2 * j + 1) << (3 + j);
  return static_cast<uint16_t>(v);
}

uint16_t BBMgr_MTK_YLD::calculate_ecc2(const uint8_t* chunk) {
  const HammingParity p = HammingParityGet(chunk, kChunk);
  uint32_t v = p.CP(0) | p.CP(2) << 1 | p.CP(4) << 2;
  for (unsigned j = 0; j < 8; ++j) v |= p.LP(2 * j) << (3 + j);
  return static_cast<uint16_t>(v);
}

BB_SCHEME_MODULE(148, "YLD NAND Training", BBMgr_MTK_YLD::Construct)
