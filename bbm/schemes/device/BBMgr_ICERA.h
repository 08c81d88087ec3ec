// Scheme 152, "BBM ICERA": the ICERA layout whose header and bitmap pages carry a 16-bit
// code per 528-byte fragment.
#pragma once

#include "IceraLayout.h"

class BBMgr_ICERA : public IceraLayout {
 public:
  BBMgr_ICERA(BB_SCHEME_CTOR_PARAMS) : IceraLayout(BB_SCHEME_CTOR_ARGS, "BBMgr_ICERA") {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The code of bytes[0 .. bytes/4*4 - 1]: four parity bits of the XOR of all bytes, then
  // from bit 4 the XOR of the offsets of the bytes with an odd number of set bits.
  static uint32_t mphalnand_ECCCalculate(const uint8_t* data, uint32_t bytes);

 protected:
  // Fragment by fragment, ascending: its code bytes zeroed, then its code stored there,
  // so the last fragment's code covers the codes before it.
  void PageCodesPut(uint8_t* page) override;
  bool PageCodesIntact(int index, uint32_t dut, uint8_t* page) override;
};
