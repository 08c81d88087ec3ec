#include "BBMgr_Skip.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Skip::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip>(params); }

BBMgr_Skip::~BBMgr_Skip() { dbgprintf("BBMgr_Skip: dtor\n"); }

BB_SCHEME_MODULE(1, "Skip Bad Blocks", BBMgr_Skip::Construct)
