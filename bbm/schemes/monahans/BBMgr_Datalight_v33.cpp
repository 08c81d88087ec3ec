#include "schemes/monahans/BBMgr_Datalight_v33.h"

#include "BBSchemeRegistry.h"

BBMgrDatalight_v33::BBMgrDatalight_v33(BB_SCHEME_CTOR_PARAMS)
    : BBMgrDatalight_v33("BBMgrDatalight_v33", THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgrDatalight_v33::BBMgrDatalight_v33(const char* trace, const char* file, BB_SCHEME_CTOR_PARAMS)
    : DatalightV5Scheme({trace, file, 24, 2, false}, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrDatalight_v33::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgrDatalight_v33>(params);
}

BB_SCHEME_MODULE(206, "Datalight FlashFX Pro 3.3", BBMgrDatalight_v33::Construct)
