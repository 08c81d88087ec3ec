#include "MeccCode.h"

#include "ecc/Hamming.h"

void ComputeECC_V1(const uint8_t* data, uint8_t* out, uint32_t offset) {
  const HammingParity p = HammingParityGet(data + offset, 512);
  // The even word takes the columns of mask 55, 33, 0F and the lines of a clear index
  // bit; the odd word the columns of AA, CC, F0 and the lines of a set one.
  uint32_t even = p.CP(0) | p.CP(2) << 1 | p.CP(4) << 2;
  uint32_t odd = p.CP(1) | p.CP(3) << 1 | p.CP(5) << 2;
  for (unsigned k = 0; k < 9; ++k) {
    even |= p.LP(2 * k) << (k + 3);
    odd |= p.LP(2 * k + 1) << (k + 3);
  }
  out[0] = static_cast<uint8_t>(~(odd >> 8));
  out[1] = static_cast<uint8_t>(~odd);
  out[2] = static_cast<uint8_t>(~(even >> 8));
  out[3] = static_cast<uint8_t>(~even);
}
