// Scheme 6, "Qualcomm MSM6100 style": the Skip scheme under its own id, and the base of
// the partition schemes, which keep its translation and counts unless they override them.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void NewImageDataNotify() override {}
  ~BBMgr_Qualcomm() override;
};
