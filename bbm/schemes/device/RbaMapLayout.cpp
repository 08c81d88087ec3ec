#include "RbaMapLayout.h"

#include <cstdio>
#include <cstring>

#include "DeviceHostMemory.h"
#include "ErrorCodes.h"
#include "Raise.h"

RbaMapLayout::~RbaMapLayout() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    DeviceHostFree(m_prog_api_p, m_MapPageBuf_p[d]);
    DeviceHostFree(m_prog_api_p, m_dwBlockMap[d]);
  }
}

bool RbaMapLayout::Initialize() {
  const bool fits = AreasSet();
  char text[96];
  std::snprintf(text, sizeof text, "Device Total Blocks=%d, Reserved Area Blocks = %d", static_cast<int>(m_dev_blocks),
                static_cast<int>(m_dwRBASize));
  m_prog_api_p->EvtLogPost(text);
  std::snprintf(text, sizeof text, "User Block Start=%d", static_cast<int>(m_dwUBAStart));
  m_prog_api_p->EvtLogPost(text);
  if (m_img_blocks > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks exceed device blks");
  if (m_dwUBAStart >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "UBA area exceeds device size.");
  if (!fits || uint64_t{m_usRBAStart} + m_dwRBASize > m_dev_blocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA area exceeds device size.");
  if (m_dwUBAStart >= m_usRBAStart && m_usRBAStart + m_dwRBASize >= m_dwUBAStart)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "UBA start block is in RBA area.");
  if (m_dwRBASize < m_blk_bad_max) m_blk_bad_max = m_dwRBASize;
  BadBlockMgr::Initialize();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_dwBlockMap[d])
      m_dwBlockMap[d] = static_cast<uint32_t*>(DeviceHostAlloc(m_prog_api_p, m_dev_blocks * 4, 0xFF, __LINE__, THIS_MODULE));
    if (!m_MapPageBuf_p[d])
      m_MapPageBuf_p[d] = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, m_page_sz_bytes, MapPageFill(), __LINE__, THIS_MODULE));
  }
  SelectionSet();
  return true;
}

void RbaMapLayout::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_dev_blocks || !m_dwBlockMap[0]) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_dwBlockMap[d][logical];
}

bool RbaMapLayout::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (stop) return stop;
  for (uint32_t d = 0; d < kDuts; ++d) MapBlocks(d);
  for (uint32_t d = 0; d < kDuts; ++d) BMPBufferGenerate(d);
  return stop;
}

RbaMapLayout::Relocation RbaMapLayout::RelocateFromTop(uint32_t dut, uint32_t top) {
  BadBlkTable* list = m_bad_blk_list[dut];
  const uint32_t nb = m_bad_blk_cnt[dut];
  Relocation result{top, 0, 0};
  uint32_t& r = result.next;
  for (uint32_t k = 0; nb > 0 && m_usRBAStart <= r && k < nb;) {
    if (list[k].block >= m_usRBAStart) {
      ++k;
      continue;
    }
    while (r >= m_usRBAStart && Listed(dut, r)) --r, ++result.passed;
    if (r < m_usRBAStart) break;
    list[k++].extra = r--;
    ++result.given;
  }
  return result;
}
