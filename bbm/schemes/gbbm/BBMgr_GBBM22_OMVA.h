// Scheme 112, "OMVA GBBM v2.2": the GBBM 2.2 layout, its sets built again whenever an
// operation asks for the first image page.
#pragma once

#include "Gbbm22Family.h"

class BBMgr_GBBM22_OMVA : public BBMgr_Gbbm22Family {
 public:
  BBMgr_GBBM22_OMVA(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_GBBM22_OMVA() override;
};
