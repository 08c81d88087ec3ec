// The Reed-Solomon members against their definitions: the symbol-array division with the
// field class's products, and the register form over the antilog and log tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "EccTestSupport.h"
#include "ecc/ReedSolomon.h"

namespace {

using ecctest::Bytes;
using ecctest::Filled;
using ecctest::Hex;

// ---- The field class

TEST(BinaryGaloisField, TablesAndProductsAgree) {
  const BinaryGaloisField field;
  EXPECT_EQ(field.PolynomialGet(), 0x409u);
  EXPECT_EQ(field.SizeGet(), 1024u);
  EXPECT_EQ(field.LogGet(0), 1u);
  EXPECT_EQ(field.LogGet(1), 1023u);

  // α^i by repeated multiplication by x, reduced by x^10 + x^3 + 1.
  std::vector<uint32_t> power(1023);
  power[0] = 1;
  for (unsigned i = 1; i < 1023; ++i) power[i] = (power[i - 1] << 1) ^ (power[i - 1] & 0x200u ? 0x409u : 0u);
  for (unsigned i = 0; i < 1023; ++i) {
    ASSERT_EQ(field.AlphaFromIndex(static_cast<int32_t>(i)), power[i]) << i;
    if (i > 0) {
      ASSERT_EQ(field.LogGet(power[i]), i) << i;
    }
  }

  ecctest::RandomBytes random(0x409);
  for (int round = 0; round < 300; ++round) {
    const uint32_t i = random.Below(1023), j = random.Below(1023);
    EXPECT_EQ(field.Multiply(power[i], power[j]), power[(i + j) % 1023]) << i << " " << j;
    // Only bits 0..15 of the first factor take part.
    EXPECT_EQ(field.Multiply(power[i] | 0x30000u, power[j]), power[(i + j) % 1023]);
    EXPECT_EQ(field.Multiply(power[i], 0), 0u);
  }
  // Products of degree below 10 need no reduction.
  EXPECT_EQ(field.Multiply(0x11, 0x3), 0x33u);

  const int32_t exponents[] = {-1, -1023, -1024, -100000, 1024, 5000, 2046};
  for (int32_t i : exponents)
    EXPECT_EQ(field.AlphaFromIndex(i), power[static_cast<uint32_t>((i % 1023 + 1023) % 1023)]) << i;

  const BinaryGaloisField copy(field);
  for (int32_t i = 0; i < 1023; i += 97) EXPECT_EQ(copy.AlphaFromIndex(i), field.AlphaFromIndex(i));
  EXPECT_EQ(copy.Multiply(0x3FF, 0x2AB), field.Multiply(0x3FF, 0x2AB));
}

// ---- Generators

template <class Code>
std::vector<uint32_t> Coefficients() {
  return std::vector<uint32_t>(Code::kGenerator.begin(), Code::kGenerator.end());
}

TEST(ReedSolomonGenerators, HaveTheirKnownCoefficients) {
  const BinaryGaloisField gf10;
  const std::vector<uint32_t> rs10 = {0x344, 0x24B, 0x03A, 0x3A0, 0x297, 0x143, 0x033, 0x1FE, 1};
  EXPECT_EQ(Coefficients<RS10Code>(), rs10);
  const RS10ECC code;
  EXPECT_EQ(std::vector<uint32_t>(code.m_dwGenPoly, code.m_dwGenPoly + 9), rs10);
  EXPECT_EQ(code.m_dwCodeLength, 520u);
  EXPECT_EQ(code.m_dwMsgLength, 512u);
  EXPECT_EQ(code.m_dwT, 4u);

  std::vector<uint32_t> logs;
  for (uint16_t g : NfcRSCode::kGenerator) logs.push_back(gf2dec[g]);
  EXPECT_EQ(logs, (std::vector<uint32_t>{36, 427, 227, 130, 112, 121, 209, 400, 511}));

  // Roots α^0 .. α^5 over the same field as RS10ECC; logs from x^5 down to x^0.
  using Roots0To5 = rs::RSCode<10, 0x409, 0, 6>;
  logs.clear();
  for (unsigned k = 6; k-- > 0;) logs.push_back(gf10.LogGet(Roots0To5::kGenerator[k]));
  EXPECT_EQ(logs, (std::vector<uint32_t>{966, 303, 603, 308, 976, 15}));
  EXPECT_EQ(Roots0To5::kGenerator[6], 1u);
}

// ---- RS10ECC

// The symbol-array division: byte k at a[519 - k], each leading symbol cleared by the
// generator, the eight low symbols packed LSB first, 10 bits each.
Bytes Rs10ByDefinition(const Bytes& sector) {
  const RS10ECC code;
  std::vector<uint32_t> a(520, 0);
  for (unsigned k = 0; k < 512; ++k) a[519 - k] = sector[k];
  for (unsigned j = 519; j >= 8; --j) {
    if (!a[j]) continue;
    for (unsigned i = 1; i <= 8; ++i) a[j - i] ^= code.m_Field.Multiply(a[j], code.m_dwGenPoly[8 - i]);
    a[j] = 0;
  }
  Bytes out(10, 0);
  for (unsigned b = 0; b < 80; ++b)
    if (a[b / 10] >> (b % 10) & 1u) out[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
  return out;
}

TEST(RS10ECC, MatchesTheSymbolDivisionOnRandomSectors) {
  ecctest::RandomBytes random(0x520);
  for (int round = 0; round < 8; ++round) {
    const Bytes sector = random.Next(512);
    Bytes check(10);
    RS10ECC::Encode(sector.data(), check.data());
    EXPECT_EQ(check, Rs10ByDefinition(sector)) << round;
  }
}

TEST(RS10ECC, CheckAcceptsItsOwnBytesOnly) {
  ecctest::RandomBytes random(0xC4EC);
  const Bytes sector = random.Next(512);
  Bytes check(10);
  RS10ECC::Encode(sector.data(), check.data());
  EXPECT_TRUE(RS10ECC::Check(sector.data(), check.data()));
  for (unsigned i = 0; i < 10; ++i)
    for (unsigned bit = 0; bit < 8; ++bit) {
      Bytes bad = check;
      bad[i] ^= static_cast<uint8_t>(1u << bit);
      EXPECT_FALSE(RS10ECC::Check(sector.data(), bad.data())) << "byte " << i << " bit " << bit;
    }
  Bytes changed = sector;
  changed[random.Below(512)] ^= 0x40;
  EXPECT_FALSE(RS10ECC::Check(changed.data(), check.data()));
}

// ---- NfcRSECC

// The register form: 9-bit symbols of the complemented LSB-first stream, the remainder kept
// in q0..q7 through the antilog and log tables, q7..q0 packed LSB first and complemented.
Bytes NfcByDefinition(const Bytes& data) {
  static const unsigned e[8] = {36, 427, 227, 130, 112, 121, 209, 400};
  uint32_t q[8] = {};
  for (unsigned j = 0; j < 462; ++j) {
    uint32_t s = 0;
    for (unsigned b = 0; b < 9; ++b) {
      const size_t bit = 9 * j + b;
      if (bit < 8 * 519) s |= (~ecctest::BitLsbFirst(data, bit) & 1u) << b;
    }
    const uint32_t f = s ^ q[7];
    if (!f) {
      for (unsigned k = 7; k > 0; --k) q[k] = q[k - 1];
      q[0] = 0;
      continue;
    }
    const uint32_t L = gf2dec[f];
    for (unsigned k = 7; k > 0; --k) q[k] = q[k - 1] ^ dec2gf[(L + e[k]) % 511];
    q[0] = dec2gf[(L + e[0]) % 511];
  }
  Bytes out(9, 0);
  for (unsigned b = 0; b < 72; ++b)
    if (q[7 - b / 9] >> (b % 9) & 1u) out[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
  for (uint8_t& v : out) v = static_cast<uint8_t>(~v);
  return out;
}

TEST(NfcRSECC, TablesAreTheFieldOfX9PlusX4Plus1) {
  uint32_t a = 1;
  for (uint32_t i = 0; i < 511; ++i) {
    ASSERT_EQ(dec2gf[i], a) << i;
    if (i > 0) {
      ASSERT_EQ(gf2dec[a], i) << i;
    }
    a = (a << 1) ^ (a & 0x100u ? 0x211u : 0u);
  }
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(dec2gf[511], 1u);
  EXPECT_EQ(gf2dec[1], 511u);
  EXPECT_EQ(gf2dec[0], 0u);
}

TEST(NfcRSECC, MatchesTheRegisterFormOnRandomSectors) {
  ecctest::RandomBytes random(0x211);
  for (int round = 0; round < 8; ++round) {
    const Bytes data = random.Next(519);
    Bytes code(9);
    NfcRSECC(data.data(), code.data());
    EXPECT_EQ(code, NfcByDefinition(data)) << round;
  }
}

TEST(NfcRSECC, CalcEccWritesTheCodeBytesOfTheSectorOnly) {
  ecctest::RandomBytes random(0x528);
  Bytes sector = random.Next(528);
  Bytes expected(9);
  NfcRSECC(sector.data(), expected.data());

  // In place: the code lands on bytes 519..527 whatever they held; the rest stays.
  for (uint8_t old : {0x00, 0xFF, 0x5A}) {
    Bytes s = sector;
    std::fill(s.begin() + 519, s.end(), old);
    EXPECT_EQ(calc_ecc(s.data(), s.data() + 512), 0);
    EXPECT_TRUE(std::equal(sector.begin(), sector.begin() + 519, s.begin()));
    EXPECT_EQ(Bytes(s.begin() + 519, s.end()), expected);
  }

  // Apart: exactly 519 data bytes and a 16-byte spare whose first 7 bytes are not read.
  const Bytes data(sector.begin(), sector.begin() + 519);
  Bytes spare = random.Next(16);
  const Bytes before = spare;
  EXPECT_EQ(calc_ecc(data.data(), spare.data()), 0);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 7, spare.begin()));
  EXPECT_EQ(Bytes(spare.begin() + 7, spare.end()), expected);
}

TEST(NfcRSECC, CalcSparePacksTheHighSymbolFirst) {
  // q7 fills the first 9 stream bits, q0 the last 9 (bit 7 of bytes 7 and 8 for 0x101).
  const uint16_t q[8] = {0, 0, 0, 0, 0, 0, 0, 0x1FF};
  Bytes out(9);
  calc_spare(q, out.data());
  EXPECT_EQ(ecctest::ToHex(out), "00 FE FF FF FF FF FF FF FF");
  const uint16_t low[8] = {0x101, 0, 0, 0, 0, 0, 0, 0};
  calc_spare(low, out.data());
  EXPECT_EQ(ecctest::ToHex(out), "FF FF FF FF FF FF FF 7F 7F");
}

// ---- Another configuration of the core: roots α^0 .. α^5 over x^10 + x^3 + 1, each byte
// bit-reversed into the top of a 10-bit symbol, the six check symbols after four zero bits,
// each from its bit 0, the first stream bit in bit 7 of a byte.
Bytes SixSymbolParity(const Bytes& data) {
  using Code = rs::RSCode<10, 0x409, 0, 6>;
  Code::Remainder rem;
  for (uint8_t b : data) {
    uint32_t s = 0;
    for (unsigned i = 0; i < 8; ++i) s |= (b >> i & 1u) << (9 - i);
    rem.Feed(s);
  }
  Bytes out(8, 0);
  for (unsigned b = 0; b < 60; ++b)
    if (rem.Coefficient(5 - b / 10) >> (b % 10) & 1u) out[(b + 4) / 8] |= static_cast<uint8_t>(0x80u >> ((b + 4) % 8));
  return out;
}

TEST(ReedSolomonCore, ServesTheSixSymbolCode) {
  EXPECT_EQ(ecctest::ToHex(SixSymbolParity(Filled(520, 0xFF))), "0A DD C5 F4 61 41 F2 CB");
  EXPECT_EQ(ecctest::ToHex(SixSymbolParity(Filled(520, 0x00, 512, Bytes(8, 0xFF)))), "00 BC BB E2 7D CD D3 B5");
  EXPECT_EQ(ecctest::ToHex(SixSymbolParity(Filled(520, 0x00))), "00 00 00 00 00 00 00 00");
}

}  // namespace
