// Scheme 248, "Monahans with BCH ECC": the relocation table of scheme 108, its page carrying
// the boot ROM's BCH parity over its first 2080 bytes at spare bytes 32 to 61 (on x16
// computed over the page with every byte pair exchanged).
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

// Exchanges the two bytes of each pair within the first length bytes.
void SwapHLBytes_0(uint8_t* data, uint32_t length);

class BBMgr_Monahans_with_BCH_ECC : public MonahansRelocScheme {
 public:
  BBMgr_Monahans_with_BCH_ECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  // The code covers 2080 bytes: a page shorter than that has no place for it.
  void EarlySettingsRead() override;
  void TableCodeApply(uint8_t* page) override;
};
