#include "schemes/monahans/MonahansECC6.h"

#include "ecc/Hamming.h"

namespace {

// Bit j of the result is bit 2j + shift of w.
uint8_t EverySecondBit(uint32_t w, unsigned shift) {
  uint8_t v = 0;
  for (unsigned j = 0; j < 8; ++j) v |= static_cast<uint8_t>((w >> (2 * j + shift) & 1u) << j);
  return v;
}

// The 22 parities of one stream in code order: CP0 CP2 CP4 LP00 .. LP70 CP1 CP3 CP5 LP01 .. LP71.
uint32_t StreamBits(const HammingParity& p) {
  uint32_t bits = 0;
  unsigned k = 0;
  for (unsigned half = 0; half < 2; ++half) {
    for (unsigned c = half; c < 6; c += 2) bits |= p.CP(c) << k++;
    for (unsigned n = 0; n < 8; ++n) bits |= p.LP(2 * n + half) << k++;
  }
  return bits;
}

}  // namespace

void ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size) {
  uint8_t even[256];
  uint8_t odd[256];
  for (unsigned i = 0; i < 256; ++i) {
    const uint32_t lo = sector[2 * i], hi = sector[2 * i + 1];
    const uint32_t w = word_size == 2 ? (lo << 8 | hi) : (hi << 8 | lo);
    even[i] = EverySecondBit(w, 0);
    odd[i] = EverySecondBit(w, 1);
  }
  const uint32_t e = StreamBits(HammingParityGet(even, 256));
  const uint32_t o = StreamBits(HammingParityGet(odd, 256));
  uint64_t code = 0;
  for (unsigned k = 0; k < 22; ++k) code |= uint64_t{(e >> k & 1u) | (o >> k & 1u) << 1} << 2 * k;
  for (unsigned b = 0; b < 6; ++b) ecc[b] = static_cast<uint8_t>(code >> 8 * b);
}

void MonahansECC6Store(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, uint8_t word_size,
                       uint32_t first_spare) {
  for (uint32_t j = 0; 512 * (j + 1) <= main_bytes && first_spare + 6 * (j + 1) <= spare_bytes; ++j) {
    uint8_t ecc[6];
    ECC_Monahans_6BYTE(page + 512 * j, ecc, word_size);
    uint8_t* out = page + main_bytes + first_spare + 6 * j;
    for (unsigned b = 0; b < 6; ++b) out[b] = ecc[word_size == 2 ? b ^ 1u : b];
  }
}
