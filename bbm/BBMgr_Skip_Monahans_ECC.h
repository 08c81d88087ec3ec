// Scheme 192, "Skip With Monahans ECC": the skip layout of scheme 1 in a class of its own.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Skip_Monahans_ECC : public BBMgr_SkipLayout {
 public:
  using BBMgr_SkipLayout::BBMgr_SkipLayout;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_Monahans_ECC() override;
};
