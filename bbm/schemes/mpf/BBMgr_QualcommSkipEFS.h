// Scheme 43, "Qualcomm MSM EFS Skip": the EFS layout (QualcommEfs.h) whose padding
// continues the boot/code partition's skip, so that erasing reaches the blocks after it
// but stops short of the device EFS start; a DUT is refused for too many bad blocks or
// for more bad blocks up to the EFS start than the padding holds.
#pragma once

#include "QualcommEfs.h"

class BBMgr_QualcommSkipEFS : public BBMgr_EfsFamily {
 public:
  explicit BBMgr_QualcommSkipEFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_QualcommSkipEFS() override;
};
