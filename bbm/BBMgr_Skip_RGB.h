// Scheme 94, "Skip with Required Good Blocks": the required-good skip layout with the
// area from the settings.
#pragma once

#include "SkipRequiredGood.h"

class BBMgr_Skip_RGB : public BBMgr_RequiredGoodSkip {
 public:
  BBMgr_Skip_RGB(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_RGB() override;
};
