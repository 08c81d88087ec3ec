// Scheme 108, "Monahans BBM": the relocation table of MonahansRelocTable.h, its page
// protected by the Monahans 6-byte code at spare byte 40 + 6j when "Spare area" is set.
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

class BBMgr_Monahans : public MonahansRelocScheme {
 public:
  BBMgr_Monahans(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  void TableCodeApply(uint8_t* page) override;
};
