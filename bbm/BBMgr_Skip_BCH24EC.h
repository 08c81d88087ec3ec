// Scheme 251, "Skip BCH24-EC": scheme 1 in a class of its own.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip_BCH24EC() override;
};
