// Free pages: with "Skip Free Pages" a page the image leaves all 0xFF is not programmed;
// with "Skip Last Free Space" alone, the run of such pages at a block's end is not.
//
// The record is one bit per page of the image blocks and one entry per image block: the
// first page of the block's trailing free run, m_PagesPerBlock when the run is empty,
// kNotAnalysed until the block is analysed. Each block is analysed once per job, the
// first time a loop reaches it, whatever the order of the windows; a block past the
// image blocks has no record and no free page.
#include <cstring>

#include "StdNand.h"

namespace {

constexpr uint16_t kNotAnalysed = 0xFFFF;

}  // namespace

void StdNand::ResetFreePageAnalysis() {
  if (m_pPageFreeStatus) std::memset(m_pPageFreeStatus, 0, (m_ImgBlocks * m_PagesPerBlock + 7) / 8);
  if (m_pBlockLastFreeSpaceBgnPage)
    for (uint32_t b = 0; b < m_ImgBlocks; ++b) m_pBlockLastFreeSpaceBgnPage[b] = kNotAnalysed;
}

bool StdNand::CheckPageFree(const uint8_t* data, uint32_t block, uint32_t page, uint16_t words) {
  if (!m_SkipFreePages && !m_SkipLastFreeSpace) return true;
  if (!m_pPageFreeStatus || block >= m_ImgBlocks || page >= m_PagesPerBlock) return true;
  const uint32_t bytes = uint32_t{words} * (m_DataWidth / 8u);
  // No data is nothing to program: as free as all ones.
  for (uint32_t i = 0; data && i < bytes; ++i)
    if (data[i] != 0xFF) return true;
  const uint32_t bit = block * m_PagesPerBlock + page;
  m_pPageFreeStatus[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  return true;
}

bool StdNand::SkipPageAsFree(uint32_t block, uint32_t page) {
  if (!m_SkipFreePages && !m_SkipLastFreeSpace) return false;
  if (!m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage || block >= m_ImgBlocks || page >= m_PagesPerBlock)
    return false;
  if (m_SkipFreePages) {
    const uint32_t bit = block * m_PagesPerBlock + page;
    return (m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1;
  }
  const uint16_t runStart = m_pBlockLastFreeSpaceBgnPage[block];
  return runStart != kNotAnalysed && page >= runStart;
}

int StdNand::CheckBlockFreePages(ImagePageInfo& info, uint32_t block) {
  if (!m_SkipFreePages && !m_SkipLastFreeSpace) return 1;
  // The entry also tells whether the block was analysed, so it must hold every page.
  if (!m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage || block >= m_ImgBlocks ||
      m_PagesPerBlock >= kNotAnalysed)
    return 1;
  if (m_pBlockLastFreeSpaceBgnPage[block] != kNotAnalysed) return 1;

  for (uint32_t page = 0; page < m_PagesPerBlock; ++page) {
    const uint32_t words = m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
    DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    uint8_t* data[4] = {};
    m_bb_mgr_p->PageDataGet(block, page, mode, data, info);
    if (mode == BadBlockMgr::DATA_MODE_GANG) CheckPageFree(data[0], block, page, static_cast<uint16_t>(words));
  }
  uint32_t runStart = m_PagesPerBlock;
  while (runStart > 0) {
    const uint32_t bit = block * m_PagesPerBlock + runStart - 1;
    if (!((m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1)) break;
    --runStart;
  }
  m_pBlockLastFreeSpaceBgnPage[block] = static_cast<uint16_t>(runStart);
  return 1;
}
