// The 4-bit sector code against the serial shift register of its definition, with its
// known answers, its generator, and what it leaves alone.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "schemes/mtk/MTK4BitBCH.h"

namespace {

// The register form: 52 bits, one message bit at a time in unit bit order.
std::vector<uint8_t> Serial(std::vector<uint8_t> unit) {
  const uint64_t g = 0x4523043AB86ABull;  // g(x) without x^52
  uint64_t r = 0;
  for (uint32_t b = 0; b < 4160; ++b) {
    const uint64_t f = ((unit[b / 8] >> (b % 8)) & 1u) ^ (r >> 51 & 1u);
    r = (r << 1) & ((uint64_t{1} << 52) - 1);
    if (f) r ^= g;
  }
  for (uint32_t j = 0; j < 52; ++j) {
    const uint32_t b = 4160 + j;
    const uint8_t bit = static_cast<uint8_t>(1u << (b % 8));
    unit[b / 8] = static_cast<uint8_t>((r >> (51 - j) & 1u) ? unit[b / 8] | bit : unit[b / 8] & ~bit);
  }
  return unit;
}

std::vector<uint8_t> Coded(std::vector<uint8_t> unit) {
  make_ecc_512_4bit_v31(unit.data());
  return unit;
}

std::vector<uint8_t> Tail(const std::vector<uint8_t>& unit) { return {unit.begin() + 520, unit.end()}; }

TEST(MTK4BitBCHTest, GeneratorIsTheProductOfFourMinimalPolynomials) {
  const BchPolynomial& g = MTK4BitBCH.Generator();
  EXPECT_EQ(g.Degree(), 52);
  EXPECT_EQ(g.w[0], 0x14523043AB86ABull);
}

TEST(MTK4BitBCHTest, KnownAnswers) {
  std::vector<uint8_t> zero(528, 0x00);
  zero[526] = 0xA0, zero[527] = 0x5C;
  EXPECT_EQ(Tail(Coded(zero)), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xA0, 0x5C}));
  EXPECT_EQ(Tail(Coded(std::vector<uint8_t>(528, 0xFF))),
            (std::vector<uint8_t>{0x26, 0x20, 0x98, 0x1B, 0x87, 0x6E, 0xFC, 0xFF}));
  std::vector<uint8_t> one(528, 0x00);
  one[0] = 0x01;
  EXPECT_EQ(Tail(Coded(one)), (std::vector<uint8_t>{0x2E, 0xE9, 0xE9, 0x94, 0xB3, 0x1F, 0x0E, 0x00}));
}

TEST(MTK4BitBCHTest, MatchesTheSerialRegisterAndIsLinear) {
  std::mt19937 gen(7);
  for (int round = 0; round < 6; ++round) {
    std::vector<uint8_t> a(528), b(528);
    for (auto& x : a) x = static_cast<uint8_t>(gen());
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    EXPECT_EQ(Coded(a), Serial(a)) << round;
    // The parity of a XOR b is the XOR of the parities (with the untouched bits cleared).
    std::vector<uint8_t> x(528, 0), ca = Coded(a), cb = Coded(b);
    for (size_t i = 0; i < 520; ++i) x[i] = a[i] ^ b[i];
    const std::vector<uint8_t> cx = Coded(x);
    for (size_t i = 520; i < 526; ++i) EXPECT_EQ(cx[i], ca[i] ^ cb[i]) << i;
    EXPECT_EQ(cx[526] & 0x0F, (ca[526] ^ cb[526]) & 0x0F);
    // Byte 527 and the high nibble of 526 are outside the code.
    std::vector<uint8_t> c = a;
    c[527] ^= 0xFF, c[526] ^= 0xF0;
    const std::vector<uint8_t> cc = Coded(c);
    EXPECT_TRUE(std::equal(cc.begin() + 520, cc.begin() + 526, ca.begin() + 520));
    EXPECT_EQ(cc[526] & 0x0F, ca[526] & 0x0F);
    EXPECT_EQ(cc[527], c[527]);
  }
}

}  // namespace
