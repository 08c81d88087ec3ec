#include "BBMgr_X-Loader_Skip.h"

#include "BBSchemeRegistry.h"

BadBlockMgr* BBMgr_XLoader_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_XLoader_Skip>(params);
}

BB_SCHEME_MODULE(114, "X-Loader Skip", BBMgr_XLoader_Skip::Construct)
