#include "BBMgr_GBBM22_KDRImageFormat.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_GBBM22_KDRImageFormat::BBMgr_GBBM22_KDRImageFormat(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Gbbm22Family(false, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GBBM22_KDRImageFormat::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GBBM22_KDRImageFormat>(params);
}

BBMgr_GBBM22_KDRImageFormat::~BBMgr_GBBM22_KDRImageFormat() { dbgprintf("BBMgr_GBBM22_KDRImageFormat: dtor\n"); }

BB_SCHEME_MODULE(95, "GBBM v2.2 for KDR Image Format", BBMgr_GBBM22_KDRImageFormat::Construct)
