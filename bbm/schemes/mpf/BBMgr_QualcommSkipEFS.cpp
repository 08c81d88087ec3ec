#include "BBMgr_QualcommSkipEFS.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {
constexpr EfsSchemeDesc kDesc{EfsCountCheck::kTooMany, false, true};
}  // namespace

BBMgr_QualcommSkipEFS::BBMgr_QualcommSkipEFS(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_EfsFamily(kDesc, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_QualcommSkipEFS::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QualcommSkipEFS>(params);
}

BBMgr_QualcommSkipEFS::~BBMgr_QualcommSkipEFS() { dbgprintf("BBMgr_QualcommSkipEFS: dtor\n"); }

BB_SCHEME_MODULE(43, "Qualcomm MSM EFS Skip", BBMgr_QualcommSkipEFS::Construct)
