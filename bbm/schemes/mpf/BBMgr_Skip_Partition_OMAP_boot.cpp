#include "BBMgr_Skip_Partition_OMAP_boot.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr SmpSchemeDesc kBBMgr_SkipMPF_OMAP{
    .dtor_trace = "BBMgr_SkipMPF_OMAP: dtor\n", .partitions = 16, .mark_table = false, .omap_boot = true};
static_assert(SmpSchemeDescValid(kBBMgr_SkipMPF_OMAP));

}  // namespace

BBMgr_SkipMPF_OMAP::BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SmpFamily(kBBMgr_SkipMPF_OMAP, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_SkipMPF_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_SkipMPF_OMAP>(params);
}

BB_SCHEME_MODULE(120, "Skip with Partition style", BBMgr_SkipMPF_OMAP::Construct)
