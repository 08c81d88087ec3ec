// Scheme 201, "Monahans with AtmelECC": the relocation table of scheme 108, its page's
// spare area carrying two 3-byte Hamming codes per 512-byte sector (one per half, over the
// half with its byte pairs exchanged) at spare byte 40 + 6j.
#pragma once

#include "schemes/monahans/MonahansRelocTable.h"

// The 3-byte code of 256 bytes: complemented line parities of index bits 4-7 and 0-3, then
// the complemented column parities in bits 7-2 over two set bits.
void Compute256(const uint8_t* data, uint8_t* code);
// The 6-byte code of a 512-byte sector: Compute256 of each half with its pairs exchanged.
void ECC_Monahans_2_3BByte(const uint8_t* sector, uint8_t* code);

class BBMgr_Monahans_AtmelECC : public MonahansRelocScheme {
 public:
  BBMgr_Monahans_AtmelECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  uint8_t m_bECCByteSwap;  // x16: the code in its own order instead of pair-exchanged

 protected:
  void SpareSettingsRead() override;
  void TableCodeApply(uint8_t* page) override;
  void TranslateNote(uint32_t logical, uint32_t dut, uint32_t replacement) const override;
};
