// Scheme 206, "Datalight FlashFX Pro 3.3": the header layout of DatalightBMPv5.h with a
// reserved area of D x 24 / 1024 blocks (or "BB: max allowed"), the header block logical
// I - 2 on the lower of the two header blocks at the chip's top.
#pragma once

#include "schemes/monahans/DatalightBMPv5.h"

class BBMgrDatalight_v33 : public DatalightV5Scheme {
 public:
  BBMgrDatalight_v33(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  BBMgrDatalight_v33(const char* trace, const char* file, BB_SCHEME_CTOR_PARAMS);
};
