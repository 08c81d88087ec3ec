// Scheme 240, "BBM ICERA 4bit ECC": the ICERA layout whose header and bitmap pages carry a
// BCH parity correcting 4 bits per 528-byte fragment, and whose header also names the last
// block of the fourth boot-code copy.
#pragma once

#include "IceraLayout.h"

class BBMgr_ICERA_4bitECC : public IceraLayout {
 public:
  BBMgr_ICERA_4bitECC(BB_SCHEME_CTOR_PARAMS) : IceraLayout(BB_SCHEME_CTOR_ARGS, "BBMgr_ICERA_4bitECC") {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Each fragment's parity, ascending (the last fragment covers the parities before it),
  // written as two little-endian words at its code place; the page in device order.
  int Calculate4bitECC(uint8_t* page);
  // The 52-bit remainder of the data bits (each byte from bit 0 up) over the code's
  // generator, bit-reversed: out[0] bits 0-31, out[1] bits 32-51.
  static void CalculateParity(const uint8_t* data, int bytes, uint32_t* out);

 protected:
  void PageCodesPut(uint8_t* page) override { Calculate4bitECC(page); }
  bool PageCodesIntact(int index, uint32_t dut, uint8_t* page) override;
  // Bytes 56-59: the last block of boot-code copy 4 on the DUT.
  void HeaderFieldsPut(uint8_t* page, uint32_t dut) override;
};
