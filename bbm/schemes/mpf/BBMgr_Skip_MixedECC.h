// Scheme 259, "Skip with mixed ECC": the QMP partition scheme on main areas of 512, 2048
// or 4096 bytes, telling the engine that the chip's own ECC is off below partition 2's
// Start and on from there, so that a boot area in partition 1 goes on without it.
#pragma once

#include "QmpFamily.h"

class BBMgr_Skip_MixedECC : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // 15 (on for every DUT) from partition 2's Start up; 0 below it, and everywhere while
  // partition 2 is unused.
  int QueryExpOnChipECCState(int logical_block) override;
};
