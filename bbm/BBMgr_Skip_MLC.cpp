#include "BBMgr_Skip_MLC.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_MLC::BBMgr_Skip_MLC(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipPageHoles(kMlcHoles, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MLC::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MLC>(params); }

BBMgr_Skip_MLC::~BBMgr_Skip_MLC() { dbgprintf("BBMgr_Skip_MLC: dtor\n"); }

BB_SCHEME_MODULE(98, "Skip Bad Blocks for MLC", BBMgr_Skip_MLC::Construct)
