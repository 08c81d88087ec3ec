// Scheme 190, "Kelstar Multiple Partition style": the QMP partition scheme with a mark
// table of 64 entries whatever the geometry, any page size, and the DUT shortage line.
#pragma once

#include "QmpFamily.h"

class BBMgr_KelstarMPF : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_KelstarMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
