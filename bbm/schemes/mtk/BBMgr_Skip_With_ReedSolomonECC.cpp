#include "BBMgr_Skip_With_ReedSolomonECC.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr BBMgr_MTK6516::Edition kNoRecord{false, "BBMgr_Skip_With_Hamming_ECC::Initialize\n", 0};

}  // namespace

BBMgr_Skip_With_ReedSolomonECC::BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MTK6516(kNoRecord, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_With_ReedSolomonECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_With_ReedSolomonECC>(params);
}

BB_SCHEME_MODULE(242, "Skip With ReedSolomonECC", BBMgr_Skip_With_ReedSolomonECC::Construct)
