#include "SkipPageHoles.h"

#include <algorithm>

BBMgr_SkipPageHoles::BBMgr_SkipPageHoles(std::span<const uint32_t> holes, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipLayout(BB_SCHEME_CTOR_ARGS), m_holes(holes) {}

void BBMgr_SkipPageHoles::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_GANG;
  if (block == 0 && std::find(m_holes.begin(), m_holes.end(), page) != m_holes.end())
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
}
