#include "BBMgr_Skip_MLC4.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_MLC4::BBMgr_Skip_MLC4(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipPageHoles(kMlc2Holes, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MLC4::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MLC4>(params); }

BBMgr_Skip_MLC4::~BBMgr_Skip_MLC4() { dbgprintf("BBMgr_Skip_MLC4: dtor\n"); }

BB_SCHEME_MODULE(176, "Skip bad blocks MLC4", BBMgr_Skip_MLC4::Construct)
