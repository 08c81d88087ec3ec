#include "MTKSpareECC.h"

#include <array>

#include "ecc/Hamming.h"

namespace {

constexpr uint32_t kSector = 512;

// Packs parities into a byte: bits[i] names the parity of bit i (-1: a zero bit).
// Values from 0 are LP(k), from 100 CP(k - 100).
uint8_t Pack(const HammingParity& p, const int (&bits)[8], bool invert) {
  uint32_t v = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (bits[i] < 0) continue;
    const uint32_t parity = bits[i] >= 100 ? p.CP(static_cast<unsigned>(bits[i] - 100)) : p.LP(static_cast<unsigned>(bits[i]));
    v |= (parity ^ (invert ? 1u : 0u)) << i;
  }
  return static_cast<uint8_t>(v);
}

constexpr int CP(int k) { return 100 + k; }

}  // namespace

const std::array<uint8_t, 256> XORTable = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    const uint8_t byte = static_cast<uint8_t>(v);
    t[v] = HammingParityGet(&byte, 1).total;
  }
  return t;
}();

void GetECCVal(const uint8_t* data, uint8_t code[4]) {
  const HammingParity p = HammingParityGet(data, kSector);
  code[0] = Pack(p, {CP(0), CP(2), CP(4), 0, 2, 4, 6, 8}, false);
  code[1] = Pack(p, {10, 12, 14, 16, -1, -1, -1, -1}, false);
  code[2] = Pack(p, {CP(1), CP(3), CP(5), 1, 3, 5, 7, 9}, false);
  code[3] = Pack(p, {11, 13, 15, 17, -1, -1, -1, -1}, false);
}

void make_ecc_256_ECC2(uint8_t code[3], const uint8_t* data) {
  const HammingParity p = HammingParityGet(data, 256);
  // The zero bits stay zero: only the parities are inverted.
  code[0] = Pack(p, {2, 4, 6, 8, 10, 12, 14, -1}, true);
  code[1] = Pack(p, {11, 13, 15, -1, CP(0), CP(2), CP(4), 0}, true);
  code[2] = Pack(p, {CP(1), CP(3), CP(5), 1, 3, 5, 7, 9}, true);
}

void make_ecc_8_ECC2(uint8_t code[2], const uint8_t* data) {
  // Over eight bytes LP6 is the parity of all of them and LP7 that of none.
  const HammingParity p = HammingParityGet(data, 8);
  code[0] = Pack(p, {CP(0), CP(2), CP(4), 0, 2, 4, 6, -1}, true);
  code[1] = Pack(p, {CP(1), CP(3), CP(5), 1, 3, 5, 7, -1}, true);
}

uint32_t MTKSpareECC::Sectors(bool reduced) const {
  if (!LargePage()) return 1;
  return reduced && family == MTK_SPARE_FAMILY_A ? 2 : 4;
}

void MTKSpareECC::SetSpareAreaValues(const uint8_t* main, uint8_t* spare, bool alternate, int32_t value,
                                     bool store_value) const {
  const bool large = LargePage();
  const uint32_t spare_bytes = SpareBytes();
  const uint32_t n = Sectors(alternate);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t at = alternate ? (large ? 8 + 16 * k : 0) : (large ? 44 + 4 * k : 8);
    if (kSector * (k + 1) > MainBytes() || at + 4 > spare_bytes) continue;
    uint8_t code[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    GetECCVal(main + kSector * k, code);
    for (uint32_t i = 0; i < 4; ++i) spare[at + i] = code[i];
  }
  if (alternate) {
    const uint32_t at = large ? 4 : 12;
    if (store_value && at + 4 <= spare_bytes) {
      const uint32_t v = static_cast<uint32_t>(value);
      for (uint32_t i = 0; i < 4; ++i) spare[at + i] = static_cast<uint8_t>(v >> 8 * i);
    }
    return;
  }
  const uint32_t words = spare_bytes / 2;
  if (words == 0) return;
  uint32_t sum = 0;
  for (uint32_t w = 0; w + 1 < words; ++w) sum += static_cast<uint32_t>(spare[2 * w] | spare[2 * w + 1] << 8);
  spare[2 * words - 2] = static_cast<uint8_t>(sum);
  spare[2 * words - 1] = static_cast<uint8_t>(sum >> 8);
}

void MTKSpareECC::SetSpareAreaValues_Ver2(const uint8_t* main, uint8_t* spare, bool headCode) const {
  const bool large = LargePage();
  const uint32_t n = Sectors(headCode);
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t base = large ? 8 + 16 * k : 8;
    if (kSector * (k + 1) > MainBytes() || base + (headCode ? 8 : 6) > SpareBytes()) continue;
    make_ecc_256_ECC2(spare + base, main + kSector * k);
    make_ecc_256_ECC2(spare + base + 3, main + kSector * k + 256);
    if (headCode) make_ecc_8_ECC2(spare + base + 6, spare + base - 8);
  }
}
