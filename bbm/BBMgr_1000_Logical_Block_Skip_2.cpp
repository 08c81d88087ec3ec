#include "BBMgr_1000_Logical_Block_Skip_2.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

constexpr ZoneSkipLayout kLayout{0};

}  // namespace

BBMgr_2_1000_LogBlock_Skip::BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ZoneSkip(kLayout, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_2_1000_LogBlock_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_2_1000_LogBlock_Skip>(params);
}

BBMgr_2_1000_LogBlock_Skip::~BBMgr_2_1000_LogBlock_Skip() { dbgprintf("BBMgr_2_1000_LogBlock_Skip: dtor\n"); }

BB_SCHEME_MODULE(54, "1000 Logical Block Skip 2.0", BBMgr_2_1000_LogBlock_Skip::Construct)
