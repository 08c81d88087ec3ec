#include "BBMgr_Skip_Partition.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr SmpSchemeDesc kBBMgr_SkipMPF{
    .dtor_trace = "BBMgr_SkipMPF: dtor\n", .partitions = 28, .mark_table = true, .omap_boot = false};
static_assert(SmpSchemeDescValid(kBBMgr_SkipMPF));

}  // namespace

BBMgr_SkipMPF::BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SmpFamily(kBBMgr_SkipMPF, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_SkipMPF::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_SkipMPF>(params); }

BB_SCHEME_MODULE(66, "Skip with Partition style", BBMgr_SkipMPF::Construct)
