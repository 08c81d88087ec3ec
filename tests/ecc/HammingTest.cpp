// The Hamming codes against their definitions, parity by parity and bit by bit.
#include <gtest/gtest.h>

#include "EccTestSupport.h"
#include "ecc/Hamming.h"

namespace {

using ecctest::Bytes;

// LP(k) by definition: the parity of all bits of the bytes whose index bit k/2 equals k%2.
unsigned LineParity(const Bytes& d, unsigned k) {
  unsigned p = 0;
  for (size_t i = 0; i < d.size(); ++i)
    if ((i >> (k / 2) & 1u) == (k & 1u))
      for (unsigned b = 0; b < 8; ++b) p ^= d[i] >> b & 1u;
  return p;
}

// CP(k) by definition: the parity of bit p of every byte, over the bit positions p whose bit
// k/2 equals k%2.
unsigned ColumnParity(const Bytes& d, unsigned k) {
  unsigned p = 0;
  for (uint8_t v : d)
    for (unsigned b = 0; b < 8; ++b)
      if ((b >> (k / 2) & 1u) == (k & 1u)) p ^= v >> b & 1u;
  return p;
}

// The main-area pair code by its own rule: every 1 bit flips one parity per index and bit
// position bit, and all parities start at 1.
uint32_t FlipRule(const Bytes& d, unsigned indexBits, unsigned lowTop) {
  uint32_t code = 0;
  for (size_t i = 0; i < d.size(); ++i)
    for (unsigned j = 0; j < 8; ++j) {
      if (!(d[i] >> j & 1u)) continue;
      code ^= 1u << (lowTop + (i & 1u));
      for (unsigned k = 1; k < indexBits; ++k) code ^= 1u << (2 * (k - 1) + (i >> k & 1u));
      for (unsigned k = 0; k < 3; ++k) code ^= 1u << (2 * (indexBits - 1) + 2 * k + (j >> k & 1u));
    }
  return ~code & ((1u << (lowTop + 2)) - 1);
}

struct Size {
  uint32_t bytes;
  unsigned indexBits;
};

TEST(HammingParity, MatchesTheDefinitionOnRandomRuns) {
  ecctest::RandomBytes random(0x4A11);
  for (const Size size : {Size{3, 2}, Size{256, 8}, Size{512, 9}}) {
    for (int round = 0; round < 8; ++round) {
      const Bytes d = random.Next(size.bytes);
      const HammingParity p = HammingParityGet(d.data(), size.bytes);
      for (unsigned k = 0; k < 2 * size.indexBits; ++k) EXPECT_EQ(p.LP(k), LineParity(d, k)) << size.bytes << " LP" << k;
      for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(p.CP(k), ColumnParity(d, k)) << size.bytes << " CP" << k;
    }
  }
}

TEST(HammingCodes, PackTheParitiesAsTheirLayoutsSay) {
  ecctest::RandomBytes random(0x5EC7);
  for (int round = 0; round < 16; ++round) {
    const Bytes d = random.Next(512);
    SCOPED_TRACE(round);
    const auto lp = [&](unsigned k) { return LineParity(d, k); };
    const auto cp = [&](unsigned k) { return ColumnParity(d, k); };
    uint8_t b0 = 0, b1 = 0, b2 = 0;
    for (unsigned k = 0; k < 8; ++k) {
      b0 |= static_cast<uint8_t>(lp(k) << k);
      b1 |= static_cast<uint8_t>(lp(8 + k) << k);
    }
    b2 = static_cast<uint8_t>(lp(16) | lp(17) << 1 | cp(0) << 2 | cp(1) << 3 | cp(2) << 4 | cp(3) << 5 |
                              cp(4) << 6 | cp(5) << 7);

    EccGen3(d.data(), false);
    EXPECT_EQ(Bytes(ecc_gen, ecc_gen + 3), (Bytes{b0, b1, b2}));
    EccGen3(d.data(), true);
    EXPECT_EQ(Bytes(ecc_gen, ecc_gen + 3),
              (Bytes{static_cast<uint8_t>(~b0), static_cast<uint8_t>(~b1), static_cast<uint8_t>(~b2)}));

    // Bit 7 down to bit 0: LP07 LP06 LP05 LP04 LP02 LP03 LP00 LP01.
    const uint8_t swapped = static_cast<uint8_t>(lp(7) << 7 | lp(6) << 6 | lp(5) << 5 | lp(4) << 4 | lp(2) << 3 |
                                                 lp(3) << 2 | lp(0) << 1 | lp(1));
    make_ecc_512(d.data());
    EXPECT_EQ(Bytes(ecc_gen, ecc_gen + 3), (Bytes{swapped, b1, b2}));

    EXPECT_EQ(make_ecc_512byte(d.data()), FlipRule(d, 9, 22));
    const Bytes spare(d.begin(), d.begin() + 3);
    EXPECT_EQ(make_ecc_3byte(spare.data()), FlipRule(spare, 2, 8));
  }
}

}  // namespace
