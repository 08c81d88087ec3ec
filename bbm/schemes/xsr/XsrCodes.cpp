/*
 * Computes three sector codes from 512 bytes each, without keeping state between calls beyond the
 * shared ecc_gen. XsrCode4 and AdiCode3 rearrange results of the Hamming library, while EccGenM16
 * derives its parities itself from big-endian words.
 */
#include "XsrCodes.h"

#include "ecc/Hamming.h"

namespace {

// Folds the low 16 bits onto bit 0; the shifts add up to 15, so higher bits never count.
uint32_t Parity16(uint32_t v) {
  v ^= v >> 8;
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return v & 1u;
}

}  // namespace

void XsrCode4(const uint8_t* sector, uint8_t code[4]) {
  EccGen3(sector, true);
  code[0] = ecc_gen[0], code[1] = ecc_gen[1], code[2] = ecc_gen[2];
  code[3] = HammingParityGet(sector, 512).total ? 0xA0 : 0xF0;
}

void AdiCode3(const uint8_t* sector, uint8_t code[3]) {
  const HammingParity p = HammingParityGet(sector, 512);
  // (odd, even) pairs from the high bit down: LP(2k + 1), LP(2k).
  auto pair = [&](unsigned k) { return p.LP(2 * k + 1) << 1 | p.LP(2 * k); };
  auto column = [&](unsigned j) { return p.CP(2 * j + 1) << 1 | p.CP(2 * j); };
  const uint32_t b0 = pair(6) << 6 | pair(5) << 4 | pair(4) << 2 | pair(3);
  const uint32_t b1 = column(1) << 6 | column(0) << 4 | pair(8) << 2 | pair(7);
  const uint32_t b2 = pair(2) << 6 | pair(1) << 4 | pair(0) << 2 | column(2);
  code[0] = static_cast<uint8_t>(~b0);
  code[1] = static_cast<uint8_t>(~b1);
  code[2] = static_cast<uint8_t>(~b2);
}

void EccGenM16(const uint8_t* sector, uint8_t code[3]) {
  uint32_t line1 = 0;  // bit j: LPj1
  uint32_t total = 0;
  uint32_t x = 0;
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t w = uint32_t{sector[2 * k]} << 8 | sector[2 * k + 1];
    x ^= w;
    if (Parity16(w)) {
      // XORing the indices of odd-parity words gives every LPj1 at once; LPj0 is then LPj1 XOR the
      // total parity. A single one bit in word 5 leaves line1 = 5 and total = 1.
      total ^= 1u;
      line1 ^= k;
    }
  }
  static const uint32_t kMasks[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  uint32_t value = 0;
  for (uint32_t j = 0; j < 8; ++j) {
    const uint32_t lp1 = line1 >> j & 1u;
    value |= (lp1 ^ total) << (2 * j) | lp1 << (2 * j + 1);
  }
  for (uint32_t j = 0; j < 4; ++j) {
    value |= Parity16(x & ~kMasks[j] & 0xFFFFu) << (16 + 2 * j) | Parity16(x & kMasks[j]) << (17 + 2 * j);
  }
  // An all-FF sector has value 0, so its code is FF FF FF.
  value = ~value;
  code[0] = static_cast<uint8_t>(value);
  code[1] = static_cast<uint8_t>(value >> 8);
  code[2] = static_cast<uint8_t>(value >> 16);
}
