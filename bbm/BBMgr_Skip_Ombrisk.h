// Scheme 88, "Skip_Ombrisk": the required-good skip layout with blocks 0-9 required good.
#pragma once

#include "SkipRequiredGood.h"

class BBMgr_Skip_Ombrisk : public BBMgr_RequiredGoodSkip {
 public:
  BBMgr_Skip_Ombrisk(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_Ombrisk() override;
};
