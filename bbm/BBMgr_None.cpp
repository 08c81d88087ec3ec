#include "BBMgr_None.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_None::BBMgr_None(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) { MarkerOffsetSettingApply(48); }

BadBlockMgr* BBMgr_None::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_None>(params); }

void BBMgr_None::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
}

uint32_t BBMgr_None::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

uint32_t BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

bool BBMgr_None::BadBlocksReadNotify() { return false; }

BBMgr_None::~BBMgr_None() { dbgprintf("BBMgr_None: dtor\n"); }

BB_SCHEME_MODULE(0, "None", BBMgr_None::Construct)
