#include "BBMgr_QualcommMPF_21.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {
constexpr QmpV21SchemeDesc kDesc{false, false};
}  // namespace

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpV21(kDesc, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_QualcommMPF_21::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QualcommMPF_21>(params);
}

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21() { dbgprintf("BBMgr_QualcommMPF_21: dtor\n"); }

BB_SCHEME_MODULE(115, "Qualcomm Multiple Partition v2.1", BBMgr_QualcommMPF_21::Construct)
