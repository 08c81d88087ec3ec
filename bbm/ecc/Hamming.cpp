/*
 * Reduces a run of bytes to three numbers in one pass, then packs line and column parities from
 * them into the bit order of each layout. Each code function runs HammingParityGet first and picks
 * its bits through LinePairs and Columns. EccGen3 and make_ecc_512 leave their result in the
 * shared ecc_gen, so a caller must copy it before the next call; make_ecc_512byte and
 * make_ecc_3byte return theirs by value.
 */
#include "ecc/Hamming.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 256> MakeBitParity() {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned p = 0;
    for (unsigned b = v; b; b >>= 1) p ^= b & 1u;
    t[v] = static_cast<uint8_t>(p);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kBitParity = MakeBitParity();

// Bits of the column byte that each CP covers.
constexpr uint8_t kColumnMask[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};

}  // namespace

uint8_t ecc_gen[3];

uint32_t HammingParity::CP(unsigned k) const { return kBitParity[column & kColumnMask[k]]; }

uint32_t HammingParity::LinePairs(unsigned first, unsigned count) const {
  uint32_t v = 0;
  for (unsigned i = 0; i < count; ++i) v |= (LP(2 * (first + i)) | LP(2 * (first + i) + 1) << 1) << 2 * i;
  return v;
}

uint32_t HammingParity::Columns() const {
  uint32_t v = 0;
  for (unsigned k = 0; k < 6; ++k) v |= CP(k) << k;
  return v;
}

HammingParity HammingParityGet(const uint8_t* data, uint32_t n) {
  uint32_t column = 0, lineOdd = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t d = data[i];
    column ^= d;
    // The mask is all ones for a byte with an odd bit count and 0 otherwise. With only d[5] = 0x01
    // nonzero, lineOdd is 5 and total 1, so LP01 = 1 and LP00 = 1 ^ 1 = 0.
    lineOdd ^= i & (0u - kBitParity[d]);
  }
  HammingParity p;
  p.column = static_cast<uint8_t>(column);
  p.lineOdd = lineOdd;
  p.total = kBitParity[column];
  return p;
}

namespace {

// LP00..LP17 in bits 0-17, CP0..CP5 in bits 18-23.
uint32_t StandardLayoutBits(const uint8_t* data) {
  const HammingParity p = HammingParityGet(data, 512);
  return p.LinePairs(0, 9) | p.Columns() << 18;
}

// Keeps the low 24 bits only, which drops the high ones that ~bits sets in EccGen3.
void EccGenStore(uint32_t bits) {
  ecc_gen[0] = static_cast<uint8_t>(bits);
  ecc_gen[1] = static_cast<uint8_t>(bits >> 8);
  ecc_gen[2] = static_cast<uint8_t>(bits >> 16);
}

}  // namespace

void EccGen3(const uint8_t* data, bool invert) {
  const uint32_t bits = StandardLayoutBits(data);
  EccGenStore(invert ? ~bits : bits);
}

void make_ecc_512(const uint8_t* data) {
  uint32_t bits = StandardLayoutBits(data);
  // The two parities of each of the two lowest index bits trade places.
  bits = (bits & ~0xFu) | (bits & 0x5u) << 1 | (bits & 0xAu) >> 1;
  EccGenStore(bits);
}

uint32_t make_ecc_512byte(const uint8_t* data) {
  const HammingParity p = HammingParityGet(data, 512);
  const uint32_t bits = p.LinePairs(1, 8) | p.Columns() << 16 | p.LinePairs(0, 1) << 22;
  // An erased sector has every parity 0, so the complement gives 0xFFFFFF, equal to erased code
  // bytes.
  return ~bits & 0xFFFFFFu;
}

uint32_t make_ecc_3byte(const uint8_t* data) {
  const HammingParity p = HammingParityGet(data, 3);
  const uint32_t bits = p.LinePairs(1, 1) | p.Columns() << 2 | p.LinePairs(0, 1) << 8;
  return ~bits & 0x3FFu;
}
