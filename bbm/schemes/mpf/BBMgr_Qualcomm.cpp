#include "BBMgr_Qualcomm.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Qualcomm::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Qualcomm>(params); }

BBMgr_Qualcomm::~BBMgr_Qualcomm() { dbgprintf("BBMgr_Qualcomm: dtor\n"); }

BB_SCHEME_MODULE(6, "Qualcomm MSM6100 style", BBMgr_Qualcomm::Construct)
