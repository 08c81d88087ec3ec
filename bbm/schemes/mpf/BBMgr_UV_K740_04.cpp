#include "BBMgr_UV_K740_04.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {
constexpr QmpV21SchemeDesc kDesc{true, true};
}  // namespace

BBMgr_UV_K740_04::BBMgr_UV_K740_04(BB_SCHEME_CTOR_PARAMS) : BBMgr_QmpV21(kDesc, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_UV_K740_04::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_UV_K740_04>(params); }

BBMgr_UV_K740_04::~BBMgr_UV_K740_04() { dbgprintf("BBMgr_UV_K740_04: dtor\n"); }

BB_SCHEME_MODULE(182, "Ulvanet K740 0.4", BBMgr_UV_K740_04::Construct)
