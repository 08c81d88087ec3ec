// Scheme 105, "Marvell File System": the QMP partition scheme whose withdrawal the host
// applies at its next operation (no commits), with the fixed 7-entry mark table, any
// page size, and the DUT shortage line.
#pragma once

#include "QmpFamily.h"

class BBMgr_Marvell : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
