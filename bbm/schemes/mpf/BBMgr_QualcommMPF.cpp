#include "BBMgr_QualcommMPF.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kQualcommMPF{.dtor_trace = "BBMgr_QualcommMPF: dtor\n", .main_bytes = {512, 2048, 4096, 8192}};
static_assert(QmpSchemeDescValid(kQualcommMPF));

}  // namespace

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kQualcommMPF, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QualcommMPF>(params);
}

BB_SCHEME_MODULE(26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF::Construct)
