#include "BBMgr_Skip_MixedECC.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kSkipMixedECC{.dtor_trace = "BBMgr_Skip_MixedECC: dtor\n", .main_bytes = {512, 2048, 4096}};
static_assert(QmpSchemeDescValid(kSkipMixedECC));

constexpr int kEccOnAllDuts = 15;

}  // namespace

BBMgr_Skip_MixedECC::BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kSkipMixedECC, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_MixedECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_MixedECC>(params);
}

int BBMgr_Skip_MixedECC::QueryExpOnChipECCState(int logical_block) {
  // An unused partition 2 has Start all ones: no block of the device reaches it.
  return static_cast<uint32_t>(logical_block) >= m_parts.m_part_start[1] ? kEccOnAllDuts : 0;
}

BB_SCHEME_MODULE(259, "Skip with mixed ECC", BBMgr_Skip_MixedECC::Construct)
