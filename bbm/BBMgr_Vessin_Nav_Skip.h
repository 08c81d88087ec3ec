// Scheme 23, "Vessin Navigation Skip": the skip layout of scheme 1 in a class of its own.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Vessin_Nav_Skip : public BBMgr_SkipLayout {
 public:
  using BBMgr_SkipLayout::BBMgr_SkipLayout;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Vessin_Nav_Skip() override;
};
