#include "schemes/monahans/ReservedPool.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

namespace reserved_pool {

void Deselect(FlashProgAPI* api, uint32_t dev_blocks, uint32_t reserved) {
  for (uint32_t b = dev_blocks - reserved; b < dev_blocks; ++b) api->SectorSelectSet(1, b, 0);
  api->SectorSelectCommit();
}

bool OverflowReport(FlashProgAPI* api, uint32_t dut, uint32_t found, uint32_t reserved) {
  char message[96];
  std::snprintf(message, sizeof message, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                static_cast<int>(found), static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)),
                static_cast<int>(reserved));
  api->EvtLogPost(message);
  return !api->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

}  // namespace reserved_pool

ReservedPoolScheme::ReservedPoolScheme(const char* file, uint32_t reserved, BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS),
      m_dwRsvBlocks(reserved),
      m_dwRsvAreaEnd(dev_blocks),
      m_RelocBlk_p{},
      m_RelocPage_p{},
      m_file(file) {}

ReservedPoolScheme::~ReservedPoolScheme() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_RelocBlk_p[d]) m_prog_api_p->MemFree(m_RelocBlk_p[d]);
    if (m_RelocPage_p[d]) m_prog_api_p->MemFree(m_RelocPage_p[d]);
    m_RelocBlk_p[d] = nullptr;
    m_RelocPage_p[d] = nullptr;
  }
}

void ReservedPoolScheme::PoolPrepare() {
  reserved_pool::Deselect(m_prog_api_p, m_dev_blocks, m_dwRsvBlocks);
  // A pool of no blocks still gets a buffer, so that every socket has one.
  const uint32_t entries = m_dwRsvBlocks ? m_dwRsvBlocks : 1;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_RelocBlk_p[d]) m_RelocBlk_p[d] = static_cast<uint32_t*>(m_prog_api_p->MemAlloc(4 * entries));
    if (!m_RelocBlk_p[d]) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), reserved_pool::kMemoryMessage);
    if (m_RelocPage_p[d]) continue;
    m_RelocPage_p[d] = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_RelocPage_p[d]) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), reserved_pool::kMemoryMessage);
    std::memset(m_RelocPage_p[d], 0xFF, m_page_sz_bytes);
  }
}

void ReservedPoolScheme::MonPoolSizeRead() {
  m_dwRsvBlocks = 16;
  if (!m_prog_api_p->SFValueGet("MON: Number of Reserved blocks", &m_dwRsvBlocks))
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Missed Special Feature 'MON: Number of Reserved blocks'");
  PoolSizeCheck("MON: Number of Reserved blocks");
}

void ReservedPoolScheme::PoolSizeCheck(const char* setting) {
  if (m_dwRsvBlocks > m_dev_blocks) {
    char message[96];
    std::snprintf(message, sizeof message, "the value of '%s' is over range!", setting);
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), message);
  }
  // The table and the image bytes behind it must both stay inside the main area.
  if (4 * uint64_t{m_dwRsvBlocks} + 4 >= m_mainarea_sz_bytes)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "No Enough space for the BB table\n");
  dbgprintf("Number of Reserved blocks=#%d\n", static_cast<int>(m_dwRsvBlocks));
}

uint32_t ReservedPoolScheme::NumBlocksProgGet() {
  const uint32_t below_pool = m_dev_blocks - m_dwRsvBlocks;
  return m_img_blocks < below_pool ? m_img_blocks : below_pool;
}

uint32_t ReservedPoolScheme::ListedIn(uint32_t dut, uint64_t low, uint64_t high) const {
  uint32_t count = 0;
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i)
    if (low <= m_bad_blk_list[dut][i].block && m_bad_blk_list[dut][i].block < high) ++count;
  return count;
}

void ReservedPoolScheme::NoTable(uint32_t dut) {
  m_reloc_cnt[dut] = 0;
  std::memset(m_RelocPage_p[dut], 0xFF, m_page_sz_bytes);
}

bool ReservedPoolScheme::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool refused = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t n = m_bad_blk_cnt[d];
    if (n <= m_dwRsvBlocks) {
      TableBuild(d);
      m_reloc_cnt[d] = n;
      continue;
    }
    NoTable(d);
    if (reserved_pool::OverflowReport(m_prog_api_p, d, n, m_dwRsvBlocks)) refused = true;
  }
  return refused;
}

void ReservedPoolScheme::RangeCheck(const uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d)
    if (phys[d] >= m_dev_blocks) m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, File(), nullptr);
}
