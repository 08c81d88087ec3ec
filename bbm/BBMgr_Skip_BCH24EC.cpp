#include "BBMgr_Skip_BCH24EC.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Skip_BCH24EC::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_BCH24EC>(params); }

BBMgr_Skip_BCH24EC::~BBMgr_Skip_BCH24EC() { dbgprintf("BBMgr_Skip_BCH24EC: dtor\n"); }

BB_SCHEME_MODULE(251, "Skip BCH24-EC", BBMgr_Skip_BCH24EC::Construct)
