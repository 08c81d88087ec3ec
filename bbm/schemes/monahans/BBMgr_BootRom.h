// Scheme 225, "Boot Rom": the relocation table of scheme 108, always with the boot ROM's
// BCH parity, its replacements taken from a reserved area (RBA) of 2 % of the chip by
// default, whose first block can be set and which is used from its top down or from its
// bottom up.
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

class BBMgr_BootRom : public MonahansRelocScheme {
 public:
  BBMgr_BootRom(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  uint32_t m_dwRsvAreaStart;  // S, the RBA's first block
  uint8_t m_bCalcECC;         // always set
  uint8_t m_bRsvDownward;     // 1: from E - 1 down; 0: from S up

 protected:
  void EarlySettingsRead() override;
  void PoolSettingsRead() override;
  uint32_t ReplacementOf(uint32_t dut, uint32_t rank) const override;
  bool TableCodeWanted() const override { return m_bCalcECC != 0; }
  void TableCodeApply(uint8_t* page) override;
};
