#include "BBMgr_SamMS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

namespace {

constexpr const char* kFile = "..\\BBMgr_SamMS";
constexpr const char* kNoMemory = "No Enough memory allocated\n";

uint8_t* Alloc(FlashProgAPI* api, uint8_t*& p, uint32_t bytes, uint16_t line) {
  if (!p) p = static_cast<uint8_t*>(bytes ? api->MemAlloc(bytes) : nullptr);
  if (!p) api->ExceptionThrow(ERR_RUNTIME, line, kFile, kNoMemory);
  return p;
}

}  // namespace

BBMgr_SamMS::BBMgr_SamMS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  m_spareBytes = m_spare_size * m_dev_word_size;
}

BadBlockMgr* BBMgr_SamMS::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_SamMS>(params, kMarkOffset);
}

BBMgr_SamMS::~BBMgr_SamMS() {
  dbgprintf("BBMgr_SamMS: dtor\n");
  for (Fit& fit : m_fit)
    if (fit.m_bbfi) m_prog_api_p->MemFree(fit.m_bbfi);
  for (uint8_t* p : {m_headerPage, m_nextPage, m_spareTemplate})
    if (p) m_prog_api_p->MemFree(p);
}

bool BBMgr_SamMS::Initialize() {
  Alloc(m_prog_api_p, m_headerPage, m_page_sz_bytes, __LINE__);
  Alloc(m_prog_api_p, m_nextPage, m_page_sz_bytes, __LINE__);
  Alloc(m_prog_api_p, m_spareTemplate, m_spareBytes, __LINE__);
  // A short image reads as erased.
  std::memset(m_headerPage, 0xFF, m_page_sz_bytes);
  uint8_t* header = m_headerPage;
  m_prog_api_p->ImageBufGet(0, &header, m_page_sz_bytes);
  if (header != m_headerPage) std::memcpy(m_headerPage, header, m_page_sz_bytes);
  std::memcpy(m_spareTemplate, m_headerPage + m_page_size * m_dev_word_size, m_spareBytes);
  m_bbfiBytes = m_page_sz_bytes * (m_pages_per_blk - 1);
  for (Fit& fit : m_fit) Alloc(m_prog_api_p, fit.m_bbfi, m_bbfiBytes, __LINE__);
  return BadBlockMgr::Initialize();
}

uint32_t BBMgr_SamMS::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_blk_bad_max); }

uint16_t* BBMgr_SamMS::GetPointerToBlockInBBFI(uint16_t* table, uint32_t block) {
  const uint64_t slot = uint64_t{block} + 1 + (uint64_t{block} + 1) / m_page_size * m_spare_size;
  if (2 * slot + 2 > m_bbfiBytes) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, 534, kFile, "Bad pBFFI");
  return table + slot;
}

bool BBMgr_SamMS::Bad(uint32_t dut, uint32_t block) const {
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i)
    if (m_bad_blk_list[dut][i].block == block) return true;
  return false;
}

// Entries are stored least significant byte first, whatever the host's byte order.
void BBMgr_SamMS::Entry(uint8_t* table, uint32_t block, uint16_t value) {
  uint8_t* at = reinterpret_cast<uint8_t*>(GetPointerToBlockInBBFI(reinterpret_cast<uint16_t*>(table), block));
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void BBMgr_SamMS::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (logical == TableBlock()) {
      phys[d] = m_fit[d].m_fitBlock;
      continue;
    }
    const uint8_t* at = reinterpret_cast<const uint8_t*>(
        GetPointerToBlockInBBFI(reinterpret_cast<uint16_t*>(m_fit[d].m_bbfi), logical));
    const uint16_t entry = static_cast<uint16_t>(at[0] | at[1] << 8);
    phys[d] = entry == 0xFFFF ? logical : entry;
  }
}

void BBMgr_SamMS::SpareFill(uint8_t* table, uint32_t t) {
  uint8_t* page = table + std::size_t{t} * m_page_sz_bytes;
  uint8_t* spare = page + m_page_size * m_dev_word_size;
  std::memcpy(spare, m_spareTemplate, m_spareBytes);
  make_ecc_512(page);
  for (uint32_t i = 0; i < 3 && 8 + i < m_spareBytes; ++i) spare[8 + i] = ecc_gen[i];
}

bool BBMgr_SamMS::TableBuild(uint32_t dut, bool& stop) {
  Fit& fit = m_fit[dut];
  const uint32_t dev = m_dev_blocks, max = m_blk_bad_max;
  const auto fail = [&] {
    char line[80];
    std::snprintf(line, sizeof line, "Number of bad blocks exceeds maximum on dut%d",
                  static_cast<int>(SocketNumChange(dut + 1)));
    m_prog_api_p->EvtLogPost(line);
    stop = !m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1) || stop;
  };
  fit = {0, 0, 0, fit.m_bbfi};
  std::memset(fit.m_bbfi, 0xFF, m_bbfiBytes);
  int64_t b = int64_t{dev} - 1;
  while (b >= int64_t{TableBlock()} && Bad(dut, static_cast<uint32_t>(b))) ++fit.m_fitCount, --b;
  fit.m_fitBlock = static_cast<uint32_t>(b);
  if (fit.m_fitCount >= max) {
    fail();
    return false;
  }
  uint16_t k = static_cast<uint16_t>(fit.m_fitBlock - 1);
  fit.m_fitCursor = k;
  const uint32_t per_page = m_page_size + m_spare_size;
  for (uint32_t j = 0; j < dev; ++j) {
    uint16_t entry = 0xFFFF;
    if (Bad(dut, j)) {
      ++fit.m_fitCount;
      while (Bad(dut, k) && fit.m_fitCount <= max) --k, ++fit.m_fitCount;
      entry = k--;
    }
    Entry(fit.m_bbfi, j, entry);
    const uint32_t slot = j + 1 + (j + 1) / m_page_size * m_spare_size;
    if (slot % per_page == m_page_size - 1) SpareFill(fit.m_bbfi, slot / per_page);
  }
  if (fit.m_fitCount >= max) fail();
  fit.m_bbfi[0] = static_cast<uint8_t>(fit.m_fitCount);
  fit.m_bbfi[1] = static_cast<uint8_t>(fit.m_fitCount >> 8);
  // The first page's code covers the count as it stands on the chip.
  if (dev >= m_page_size - 1) SpareFill(fit.m_bbfi, 0);
  return true;
}

bool BBMgr_SamMS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) TableBuild(d, stop);
  return stop;
}

void BBMgr_SamMS::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo& info) {
  if (block == TableBlock()) {
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) {
      if (page == 0) {
        data[d] = m_headerPage;
        continue;
      }
      if (uint64_t{page} * m_page_sz_bytes > m_bbfiBytes)
        m_prog_api_p->ExceptionThrow(ERR_RUNTIME, 534, kFile, "Bad pBFFI");
      data[d] = m_fit[d].m_bbfi + std::size_t{page - 1} * m_page_sz_bytes;
    }
    return;
  }
  if (page + 1 < m_pages_per_blk) return BadBlockMgr::PageDataGet(block, page + 1, mode, data, info);
  if (block == info.first_sector + info.num_sectors - 1) {
    // The window ends here: the next block's first page comes from the image itself.
    std::memset(m_nextPage, 0xFF, m_page_sz_bytes);
    uint8_t* next = m_nextPage;
    const uint64_t offset = (uint64_t{block} + 1) * m_pages_per_blk * m_page_sz_bytes;
    if (offset <= 0xFFFFFFFFu) m_prog_api_p->ImageBufGet(static_cast<uint32_t>(offset), &next, m_page_sz_bytes);
    if (next != m_nextPage) std::memcpy(m_nextPage, next, m_page_sz_bytes);
    mode = DATA_MODE_GANG;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_nextPage;
    return;
  }
  BadBlockMgr::PageDataGet(block + 1, 0, mode, data, info);
}

BB_SCHEME_MODULE(16, "Samsung Windows CE style", BBMgr_SamMS::Construct)
