// Scheme 120, "Skip with Partition style" (16 partitions): partition 1 is a boot area that gets the image's first block
// in every block but its last.
#pragma once

#include "SmpFamily.h"

class BBMgr_SkipMPF_OMAP : public BBMgr_SmpFamily {
 public:
  explicit BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
