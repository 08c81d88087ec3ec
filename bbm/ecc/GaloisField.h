// Arithmetic in GF(2^m) for the constant tables of the codes: elements as polynomials over
// GF(2), bit i the coefficient of x^i, reduced by the field polynomial poly of degree m.
#pragma once

#include <cstdint>

namespace gf {

// a·b by shift and add; a below 2^m.
constexpr uint32_t Multiply(uint32_t a, uint32_t b, unsigned m, uint32_t poly) {
  uint32_t r = 0;
  for (; b; b >>= 1) {
    if (b & 1u) r ^= a;
    a <<= 1;
    if (a >> m & 1u) a ^= poly;
  }
  return r;
}

// a^e by square and multiply; a^0 = 1.
constexpr uint32_t Power(uint32_t a, uint32_t e, unsigned m, uint32_t poly) {
  uint32_t r = 1;
  for (; e; e >>= 1, a = Multiply(a, a, m, poly))
    if (e & 1u) r = Multiply(r, a, m, poly);
  return r;
}

// Whether poly has degree m and x generates all 2^m - 1 nonzero elements (m = 2..16).
constexpr bool IsPrimitive(unsigned m, uint32_t poly) {
  if (m < 2 || m > 16 || (poly >> m) != 1u || !(poly & 1u)) return false;
  const uint32_t order = (1u << m) - 1;
  uint32_t a = 1;
  for (uint32_t i = 1; i <= order; ++i) {
    a = Multiply(a, 2, m, poly);
    if (a == 1) return i == order;
  }
  return false;
}

}  // namespace gf
