#include "BBMgr_Skip_MLC5.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_MLC5::BBMgr_Skip_MLC5(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipPageHoles(kMlc2Holes, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MLC5::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MLC5>(params); }

BBMgr_Skip_MLC5::~BBMgr_Skip_MLC5() { dbgprintf("BBMgr_Skip_MLC5: dtor\n"); }

BB_SCHEME_MODULE(186, "Skip bad blocks MLC5", BBMgr_Skip_MLC5::Construct)
