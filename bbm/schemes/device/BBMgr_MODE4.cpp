/*
 * Hands one fixed list format to the shared bad-block list layout and registers the result as
 * scheme 53.
 */
#include "BBMgr_MODE4.h"

#include "BBSchemeRegistry.h"

namespace {

const QuorvaneListLayout::ListFormat kFormat{"NAND128MMODE4", 1, 19};

}  // namespace

BBMgr_MODE4::BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS) : QuorvaneListLayout(BB_SCHEME_CTOR_ARGS, kFormat) {}

BadBlockMgr* BBMgr_MODE4::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MODE4>(params); }

BB_SCHEME_MODULE(53, "Quorvane Mode4 style", BBMgr_MODE4::Construct)
