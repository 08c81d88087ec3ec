#include "QuorvaneListLayout.h"

#include <cstring>
#include <new>

#include "ErrorCodes.h"
#include "Raise.h"

QuorvaneListLayout::QuorvaneListLayout(BB_SCHEME_CTOR_PARAMS, const ListFormat& format)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS), m_format(format) {}

QuorvaneListLayout::~QuorvaneListLayout() {
  for (uint8_t*& page : m_ListPageBuf_p) {
    delete[] page;
    page = nullptr;
  }
}

uint32_t QuorvaneListLayout::ImageRoom() const {
  // The image starts one block above the offset: with the whole budget bad, its last block
  // still lies on the device.
  const uint64_t used = uint64_t{m_dwBlocksOffset} + m_blk_bad_max + 1;
  const uint32_t room = used < m_dev_blocks ? m_dev_blocks - static_cast<uint32_t>(used) : 0;
  return m_img_blocks < room ? m_img_blocks : room;
}

bool QuorvaneListLayout::Initialize() {
  BadBlockMgr::Initialize();
  const uint32_t bytes = (m_page_size + m_spare_size) * m_dev_word_size;
  for (uint8_t*& page : m_ListPageBuf_p) {
    if (!page) page = new (std::nothrow) uint8_t[bytes];
    if (!page) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate memory");
    std::memset(page, 0xFF, bytes);
  }
  m_dwBlocksOffset = 0;
  m_prog_api_p->SFValueGet(m_spec_func_offset, &m_dwBlocksOffset);
  return true;
}

void QuorvaneListLayout::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (HasListBlock() && logical + 1 == NumBlocksProgGet()) return BBMgr_Skip::BlockNumTranslate(0, phys, 0);
  BBMgr_Skip::BlockNumTranslate(logical + m_dwBlocksOffset + 1, phys, 0);
}

void QuorvaneListLayout::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  if (!HasListBlock() || block + 1 != NumBlocksProgGet()) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_ListPageBuf_p[d];
}

void QuorvaneListLayout::ListPageBuild(uint32_t dut) {
  uint8_t* page = m_ListPageBuf_p[dut];
  const uint32_t bytes = (m_page_size + m_spare_size) * m_dev_word_size;
  std::memset(page, 0xFF, bytes);
  std::memcpy(page, m_format.mode, 13);
  page[13] = 0x00;
  const uint32_t count = m_bad_blk_cnt[dut] + 1;
  for (uint32_t i = 0; i < m_format.count_bytes; ++i) page[16 + i] = static_cast<uint8_t>(count >> (8 * i));
  page[16 + m_format.count_bytes] = page[17 + m_format.count_bytes] = 0x00;
  // A list longer than the page is cut at its end.
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut] && m_format.list_start + 2 * i + 2 <= bytes; ++i) {
    const uint32_t b = m_bad_blk_list[dut][i].block;
    page[m_format.list_start + 2 * i] = static_cast<uint8_t>(b);
    page[m_format.list_start + 2 * i + 1] = static_cast<uint8_t>(b >> 8);
  }
}

bool QuorvaneListLayout::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop)
    for (uint32_t d = 0; d < kDuts; ++d) ListPageBuild(d);
  return stop;
}
