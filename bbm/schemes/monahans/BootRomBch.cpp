/*
 * Divides the covered bytes by a shared BCH generator and packs the remainder into 30 bytes, which
 * the second function then spreads over a page's spare area.
 */
#include "schemes/monahans/BootRomBch.h"

#include "ecc/Bch.h"

namespace {

// Built once, when first used: the generator of 16 minimal polynomials, degree 240.
const BCHEncoder& BootRomCode() {
  static const BCHEncoder code(15, 0x8003, 16);
  return code;
}

}  // namespace

void CalBootRomEcc(const uint8_t* data, uint8_t* ecc) {
  BCHEncoder::Remainder rem(BootRomCode(), BCHEncoder::LSB_FIRST);
  rem.Feed(data, kBootRomEccData);
  for (unsigned j = 0; j < kBootRomEccBytes; ++j) {
    uint8_t byte = 0;
    // Coefficient 8j + i lands in bit 7 - i, so x^0 is bit 7 of ecc[0] and x^239 is bit 0 of
    // ecc[29].
    for (unsigned i = 0; i < 8; ++i) byte |= static_cast<uint8_t>(rem.Coefficient(8 * j + i) << (7 - i));
    ecc[j] = byte;
  }
}

void BootRomEccStore(uint8_t* page, uint32_t main_bytes, const uint8_t* ecc, uint8_t word_size) {
  uint8_t* spare = page + main_bytes;
  for (unsigned i = 0; i < 15; ++i) {
    const uint8_t high = ecc[29 - 2 * i], low = ecc[28 - 2 * i];
    spare[32 + 2 * i] = word_size == 2 ? low : high;
    spare[33 + 2 * i] = word_size == 2 ? high : low;
  }
}
