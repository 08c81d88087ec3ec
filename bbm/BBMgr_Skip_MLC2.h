// Scheme 138, "Skip bad blocks MLC2": the skip layout with pages 4-9, 126 and 127 of
// logical block 0 left erased.
#pragma once

#include "SkipPageHoles.h"

class BBMgr_Skip_MLC2 : public BBMgr_SkipPageHoles {
 public:
  BBMgr_Skip_MLC2(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_MLC2() override;
};
