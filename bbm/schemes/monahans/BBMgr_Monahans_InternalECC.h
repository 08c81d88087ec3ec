// Scheme 230, "Monahans with InternalECC": the relocation table of scheme 108, the table
// page's spare bytes 8 + 16j .. 15 + 16j left FF for the chips' own ECC, which is on for
// every block.
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

class BBMgr_Monahans_InternalECC : public MonahansRelocScheme {
 public:
  BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  int QueryExpOnChipECCState(int logical_block) override {
    (void)logical_block;
    return 0x0F;
  }
  // The bytes the chips' ECC writes, FF in each sector's 16-byte spare slice.
  static void InternalEccFieldsClear(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes);

 protected:
  void TableCodeApply(uint8_t* page) override { InternalEccFieldsClear(page, MainBytes(), m_spare_sz_bytes); }
};
