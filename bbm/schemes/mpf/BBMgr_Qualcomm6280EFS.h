// Scheme 56, "Qualcomm MSM6280 EFS style": scheme 9 but for its power-up checks: a DUT
// is refused when its bad blocks exceed the maximum or the padding, or when more of
// them lie up to the device EFS start than the padding holds; a bad block at the EFS
// start is taken.
#pragma once

#include "BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
 public:
  explicit BBMgr_Qualcomm6280EFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Qualcomm6280EFS() override;
};
