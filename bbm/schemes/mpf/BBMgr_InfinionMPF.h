// Scheme 136, "Infinion Multiple Partitions style": the QMP partition scheme over the
// settings "IMP Partition 1 Start" .. "IMP Partition 16 Length", with the fixed 55- or
// 29-entry mark table, handed to the engine only above 512 main words; any page size,
// and the DUT shortage line.
#pragma once

#include "QmpFamily.h"

class BBMgr_InfinionMPF : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_InfinionMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
