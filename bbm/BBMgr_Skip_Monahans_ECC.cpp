#include "BBMgr_Skip_Monahans_ECC.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Skip_Monahans_ECC::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_Monahans_ECC>(params); }

BBMgr_Skip_Monahans_ECC::~BBMgr_Skip_Monahans_ECC() { dbgprintf("BBMgr_Skip_Monahans_ECC: dtor\n"); }

BB_SCHEME_MODULE(192, "Skip With Monahans ECC", BBMgr_Skip_Monahans_ECC::Construct)
