// Scheme 98, "Skip Bad Blocks for MLC": the skip layout with pages 2-5, 126 and 127
// of logical block 0 left erased.
#pragma once

#include "SkipPageHoles.h"

class BBMgr_Skip_MLC : public BBMgr_SkipPageHoles {
 public:
  BBMgr_Skip_MLC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_MLC() override;
};
