// Scheme 231, "QMP with BRCM ECC": scheme 26 under its own id, with trace lines of its
// own at construction, Initialize and destruction.
#pragma once

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  explicit BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  ~BBMgr_QMP_BRCM_ECC() override;
};
