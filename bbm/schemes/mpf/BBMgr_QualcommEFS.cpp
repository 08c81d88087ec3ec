#include "BBMgr_QualcommEFS.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {
constexpr EfsSchemeDesc kDesc{EfsCountCheck::kTooMany, true, false};
}  // namespace

BBMgr_QualcommEFS::BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_EfsFamily(kDesc, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgr_QualcommEFS::BBMgr_QualcommEFS(const EfsSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_EfsFamily(desc, module, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_QualcommEFS::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QualcommEFS>(params);
}

BBMgr_QualcommEFS::~BBMgr_QualcommEFS() { dbgprintf("BBMgr_QualcommEFS: dtor\n"); }

BB_SCHEME_MODULE(9, "Qualcomm MSM6100 EFS style", BBMgr_QualcommEFS::Construct)
