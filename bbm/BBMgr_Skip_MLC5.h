// Scheme 186, "Skip bad blocks MLC5": the layout of scheme 138 in a class of its own.
#pragma once

#include "SkipPageHoles.h"

class BBMgr_Skip_MLC5 : public BBMgr_SkipPageHoles {
 public:
  BBMgr_Skip_MLC5(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_MLC5() override;
};
