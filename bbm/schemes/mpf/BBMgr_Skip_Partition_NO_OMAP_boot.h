// Scheme 149, "Skip with Partition style" (16 partitions): the plain partition skip.
#pragma once

#include "SmpFamily.h"

class BBMgr_SkipMPF_No_OMAP : public BBMgr_SmpFamily {
 public:
  explicit BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
