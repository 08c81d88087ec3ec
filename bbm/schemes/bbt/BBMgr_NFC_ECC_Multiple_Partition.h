// Scheme 129, "NFC MPF": the generic partition layout with the i.MX controller's mark test
// and bad blocks filled with zeros.
#pragma once

#include "NfcMarks.h"
#include "schemes/mpf/BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_NfcMarks<BBMgr_GenericMPF> {
 public:
  explicit BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
