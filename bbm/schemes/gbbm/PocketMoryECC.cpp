#include "PocketMoryECC.h"

namespace {

constexpr BchPolynomial TimesXPlusOne(const BchPolynomial& g) {
  BchPolynomial p;
  for (unsigned k = 0; k < 255; ++k)
    if (g.Coefficient(k)) p.Flip(k), p.Flip(k + 1);
  return p;
}

}  // namespace

constexpr BCHEncoder PocketMoryECC(TimesXPlusOne(BCHEncoder(13, 0x201B, 4).Generator()));
static_assert(PocketMoryECC.Valid() && PocketMoryECC.ParityBits() == 53 &&
              PocketMoryECC.Generator().w[0] == 0x3CF650C4FC8BFDull);
