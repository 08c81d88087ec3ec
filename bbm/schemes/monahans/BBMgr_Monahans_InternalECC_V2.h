// Scheme 233, "Monahans with InternalECC V2": the relocation table of scheme 108; the chips'
// own ECC is off below "OMAP ECC Block Cnt" and on from it. While that count is positive,
// block 0 holds the table page with the Monahans code; otherwise the page's ECC fields are
// left FF as for scheme 230.
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

class BBMgr_Monahans_InternalECC_V2 : public MonahansRelocScheme {
 public:
  BBMgr_Monahans_InternalECC_V2(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  int QueryExpOnChipECCState(int logical_block) override { return m_iOMAPECCBlkCnt > logical_block ? 0 : 0x0F; }
  void ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size);

  int32_t m_iOMAPECCBlkCnt;

 protected:
  void EarlySettingsRead() override;
  void TableCodeApply(uint8_t* page) override;
};
