// Scheme 9, "Qualcomm MSM6100 EFS style": the EFS layout (QualcommEfs.h) with the padding
// unmapped and a DUT refused for too many bad blocks, for a bad block at the device EFS
// start, or for more bad blocks up to the EFS start than the padding holds.
#pragma once

#include "QualcommEfs.h"

class BBMgr_QualcommEFS : public BBMgr_EfsFamily {
 public:
  explicit BBMgr_QualcommEFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_QualcommEFS() override;

 protected:
  BBMgr_QualcommEFS(const EfsSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);
};
