// Scheme 217, "Qualcomm Multiple Partition style" as well: the QMP partition scheme
// with a mark table of 16, 64 or 224 entries for main areas of 512, 2048 or 4096 bytes,
// the only sizes it takes.
#pragma once

#include "QmpFamily.h"

class BBMgr_Skip_MPF_OMAP : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_Skip_MPF_OMAP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
