#include "BBMgr_Skip_MPF_OMAP.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kSkipMPFOMAP{.dtor_trace = "BBMgr_Skip_MPF_OMAP: dtor\n",
                                     .table = QmpMarkTable::kRuleByMainArea,
                                     .main_bytes = {512, 2048, 4096}};
static_assert(QmpSchemeDescValid(kSkipMPFOMAP));

}  // namespace

BBMgr_Skip_MPF_OMAP::BBMgr_Skip_MPF_OMAP(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kSkipMPFOMAP, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MPF_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_MPF_OMAP>(params);
}

BB_SCHEME_MODULE(217, "Qualcomm Multiple Partition style", BBMgr_Skip_MPF_OMAP::Construct)
