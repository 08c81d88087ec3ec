#include "BBMgr_Vessin_Nav_Skip.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Vessin_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Vessin_Nav_Skip>(params); }

BBMgr_Vessin_Nav_Skip::~BBMgr_Vessin_Nav_Skip() { dbgprintf("BBMgr_Vessin_Nav_Skip: dtor\n"); }

BB_SCHEME_MODULE(23, "Vessin Navigation Skip", BBMgr_Vessin_Nav_Skip::Construct)
