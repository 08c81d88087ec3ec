// Scheme 66, "Skip with Partition style" (28 partitions): blocks outside every partition are left out; a 64-entry
// special bad-block-mark table goes to the engine.
#pragma once

#include "SmpFamily.h"

class BBMgr_SkipMPF : public BBMgr_SmpFamily {
 public:
  explicit BBMgr_SkipMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
