// Scheme 26, "Qualcomm Multiple Partition style": the image in up to 16 partitions of
// the QMP model (QmpPartitions.h), read from "QMP Partition 1 Start" .. "QMP Partition
// 16 Length", with one map per DUT built at each power-up and the mark table of the
// rule (SpecialBBmarkRule.h) from the three mark settings, on main areas of 512, 2048,
// 4096 or 8192 bytes. The family's shared class (QmpFamily.h) does all of it.
#pragma once

#include "QmpFamily.h"

class BBMgr_QualcommMPF : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_QualcommMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
