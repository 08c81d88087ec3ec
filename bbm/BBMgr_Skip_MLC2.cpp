#include "BBMgr_Skip_MLC2.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_MLC2::BBMgr_Skip_MLC2(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipPageHoles(kMlc2Holes, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MLC2::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MLC2>(params); }

BBMgr_Skip_MLC2::~BBMgr_Skip_MLC2() { dbgprintf("BBMgr_Skip_MLC2: dtor\n"); }

BB_SCHEME_MODULE(138, "Skip bad blocks MLC2", BBMgr_Skip_MLC2::Construct)
