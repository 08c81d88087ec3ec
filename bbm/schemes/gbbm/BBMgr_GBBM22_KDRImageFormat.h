// Scheme 95, "GBBM v2.2 for KDR Image Format": the GBBM 2.2 layout, its sets built once
// per power-up.
#pragma once

#include "Gbbm22Family.h"

class BBMgr_GBBM22_KDRImageFormat : public BBMgr_Gbbm22Family {
 public:
  BBMgr_GBBM22_KDRImageFormat(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_GBBM22_KDRImageFormat() override;
};
