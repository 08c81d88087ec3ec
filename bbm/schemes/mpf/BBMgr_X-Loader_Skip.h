// Scheme 114, "X-Loader Skip": scheme 116 under its own id.
#pragma once

#include "BBMgr_GenericMPF.h"

class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
 public:
  using BBMgr_GenericMPF::BBMgr_GenericMPF;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
