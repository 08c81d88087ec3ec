#include "schemes/monahans/MonahansRelocTable.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

// The table page's last pages before it, which the force-FF setting leaves erased.
constexpr uint32_t kForcedPages = 24;
constexpr uint16_t kTableMark = 0x524E;  // 'N' 'R' read low byte first

}  // namespace

MonahansRelocScheme::MonahansRelocScheme(const Names& names, BB_SCHEME_CTOR_PARAMS)
    : ReservedPoolScheme(names.file, 16, BB_SCHEME_CTOR_ARGS), m_bUpdateECC(0), m_bForceFF(0), m_names(names) {}

MonahansRelocScheme::~MonahansRelocScheme() {
  dbgprintf("%s: dtor\n", m_names.trace);
}

bool MonahansRelocScheme::Initialize() {
  dbgprintf("%s::Initialize () m_dev_word_size = #%dByte\n", m_names.trace, static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  EarlySettingsRead();
  if (m_spare_size * m_dev_word_size != 64)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Only Large page devices supportted by this BBM now");
  PoolSettingsRead();
  // Always the chip's last R blocks, wherever the pool's end was set.
  PoolPrepare();
  return true;
}

void MonahansRelocScheme::PoolSettingsRead() {
  MonPoolSizeRead();
  uint32_t spare = 0;
  if (m_prog_api_p->SFValueGet(m_spec_func_spare_area_type, &spare) && spare) {
    m_bUpdateECC = 1;
    dbgprintf("Need to Update ECC field\n");
  }
  SpareSettingsRead();
  uint32_t force = 0;
  if (m_prog_api_p->SFValueGet("MON: Force filling FF to reserved bad block tables", &force) && force == 1)
    m_bForceFF = 1;
  m_prog_api_p->SFValueGet("MON: Next Block of Reserved Area", &m_dwRsvAreaEnd);
}

uint32_t MonahansRelocScheme::ReplacementOf(uint32_t dut, uint32_t rank) const {
  const int64_t end = m_dwRsvAreaEnd;
  int64_t k = end - rank;
  for (;;) {
    if (k < 0) return 0xFFFFFFFFu;
    const int64_t next = end - rank - ListedIn(dut, static_cast<uint64_t>(k), static_cast<uint64_t>(end));
    if (next == k) return static_cast<uint32_t>(k);
    k = next;
  }
}

void MonahansRelocScheme::TableBuild(uint32_t dut) {
  uint8_t* page = m_RelocPage_p[dut];
  const bool wide = m_dev_word_size == 2;
  const auto put16 = [page, wide](uint32_t at, uint32_t value) {
    page[at + (wide ? 1 : 0)] = static_cast<uint8_t>(value);
    page[at + (wide ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
  };
  const uint32_t n = m_bad_blk_cnt[dut];
  const int64_t pool_start = int64_t{m_dwRsvAreaEnd} - m_dwRsvBlocks;
  std::memset(page, 0xFF, m_page_sz_bytes);
  put16(0, kTableMark);
  put16(2, n);
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t bad = m_bad_blk_list[dut][j].block;
    const uint32_t replacement = ReplacementOf(dut, ListedIn(dut, 0, uint64_t{bad} + 1));
    m_RelocBlk_p[dut][j] = replacement;
    put16(4 + 4 * j, bad);
    put16(6 + 4 * j, bad >= pool_start ? 0xFFFFu : replacement);
  }
}

void MonahansRelocScheme::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) {
  (void)bound;
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t j = 0; j < Relocated(d); ++j)
      if (m_bad_blk_list[d][j].block == logical) {
        phys[d] = m_RelocBlk_p[d][j];
        TranslateNote(logical, d, phys[d]);
        break;
      }
  RangeCheck(phys);
}

void MonahansRelocScheme::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
    m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, File(), nullptr);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page + kForcedPages < m_pages_per_blk) return;
  if (page == m_pages_per_blk - 1) {
    const uint8_t* image = data[0];
    const uint32_t table_end = 4 + 4 * m_dwRsvBlocks;
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) {
      std::memcpy(m_RelocPage_p[d] + table_end, image + table_end, m_page_sz_bytes - table_end);
      if (TableCodeWanted()) TableCodeApply(m_RelocPage_p[d]);
      data[d] = m_RelocPage_p[d];
    }
    return;
  }
  if (!m_bForceFF) return;
  mode = DATA_MODE_GANG;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
}
