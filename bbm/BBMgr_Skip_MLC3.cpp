#include "BBMgr_Skip_MLC3.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipLayout(BB_SCHEME_CTOR_ARGS) {
  m_erased.Allocate(*this, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MLC3>(params); }

void BBMgr_Skip_MLC3::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  m_erased.Apply(*this, block, page, data);
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() { dbgprintf("BBMgr_Skip_MLC3: dtor\n"); }

BB_SCHEME_MODULE(139, "Skip bad blocks MLC3", BBMgr_Skip_MLC3::Construct)
