#include "BBMgr_Qualcomm6280EFS.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {
constexpr EfsSchemeDesc kDesc{EfsCountCheck::kReservedArray, false, false};
}  // namespace

BBMgr_Qualcomm6280EFS::BBMgr_Qualcomm6280EFS(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QualcommEFS(kDesc, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Qualcomm6280EFS::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Qualcomm6280EFS>(params);
}

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS() { dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n"); }

BB_SCHEME_MODULE(56, "Qualcomm MSM6280 EFS style", BBMgr_Qualcomm6280EFS::Construct)
