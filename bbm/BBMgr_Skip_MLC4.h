// Scheme 176, "Skip bad blocks MLC4": the layout of scheme 138 in a class of its own.
#pragma once

#include "SkipPageHoles.h"

class BBMgr_Skip_MLC4 : public BBMgr_SkipPageHoles {
 public:
  BBMgr_Skip_MLC4(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_MLC4() override;
};
