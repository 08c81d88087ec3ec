// Scheme 115, "Qualcomm Multiple Partition v2.1" (and 266, "QMP v2.1 Enhance", under the
// same constructor): the QMP v2.1 layout (QmpV21.h), every partition skipping its bad
// blocks from its Start, the mark position counted in bytes.
#pragma once

#include "QmpV21.h"

class BBMgr_QualcommMPF_21 : public BBMgr_QmpV21 {
 public:
  explicit BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_QualcommMPF_21() override;
};
