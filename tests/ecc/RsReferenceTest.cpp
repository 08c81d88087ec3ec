// The Reed-Solomon members against an independent encoder (libfec, native builds only).
// libfec's parity[0] is the highest coefficient of the remainder: s_k = parity[nroots-1-k].
#include <gtest/gtest.h>

#include <memory>

#include "EccTestSupport.h"
#include "ecc/ReedSolomon.h"

extern "C" {
#include <fec.h>
}

namespace {

using ecctest::Bytes;

struct FecCode {
  FecCode(int symsize, int gfpoly, int nroots, int pad) : rs(init_rs_int(symsize, gfpoly, 1, 1, nroots, pad)) {}
  ~FecCode() {
    if (rs) free_rs_int(rs);
  }
  FecCode(const FecCode&) = delete;
  FecCode& operator=(const FecCode&) = delete;
  std::vector<unsigned> Parity(std::vector<unsigned> symbols, unsigned nroots) const {
    std::vector<unsigned> parity(nroots);
    encode_rs_int(rs, symbols.data(), parity.data());
    return parity;
  }
  void* rs;
};

// 1023 = 512 message + 8 check + 503 padding symbols.
const FecCode& Rs10Reference() {
  static const FecCode code(10, 0x409, 8, 503);
  return code;
}
// 511 = 462 message + 8 check + 41 padding symbols.
const FecCode& NfcReference() {
  static const FecCode code(9, 0x211, 8, 41);
  return code;
}

// Symbol k of a string of w-bit symbols packed LSB first.
unsigned SymbolLsbFirst(const Bytes& b, unsigned k, unsigned w) {
  unsigned s = 0;
  for (unsigned i = 0; i < w; ++i)
    if (k * w + i < 8 * b.size()) s |= ecctest::BitLsbFirst(b, k * w + i) << i;
  return s;
}

TEST(ReedSolomonReference, ParityOrderIsHighestCoefficientFirst) {
  ASSERT_NE(Rs10Reference().rs, nullptr);
  // M(x) = 1: the remainder of x^8 is g(x) - x^8, so s_k = g_k.
  std::vector<unsigned> message(512, 0);
  message[511] = 1;
  const std::vector<unsigned> parity = Rs10Reference().Parity(message, 8);
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(parity[7 - k], RS10Code::kGenerator[k]) << k;
}

TEST(ReedSolomonReference, RS10ECCMatchesOnRandomSectors) {
  ASSERT_NE(Rs10Reference().rs, nullptr);
  ecctest::RandomBytes random(0xFEC10);
  for (int round = 0; round < 16; ++round) {
    const Bytes sector = random.Next(512);
    Bytes check(10);
    RS10ECC::Encode(sector.data(), check.data());
    const std::vector<unsigned> parity = Rs10Reference().Parity(std::vector<unsigned>(sector.begin(), sector.end()), 8);
    for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(SymbolLsbFirst(check, k, 10), parity[7 - k]) << round << " s" << k;
  }
}

TEST(ReedSolomonReference, NfcRSECCMatchesOnRandomSectors) {
  ASSERT_NE(NfcReference().rs, nullptr);
  ecctest::RandomBytes random(0xFEC9);
  for (int round = 0; round < 16; ++round) {
    const Bytes data = random.Next(519);
    Bytes complemented(data);
    for (uint8_t& v : complemented) v = static_cast<uint8_t>(~v);
    std::vector<unsigned> symbols(462);
    for (unsigned j = 0; j < 462; ++j) symbols[j] = SymbolLsbFirst(complemented, j, 9);

    Bytes code(9);
    NfcRSECC(data.data(), code.data());
    for (uint8_t& v : code) v = static_cast<uint8_t>(~v);
    const std::vector<unsigned> parity = NfcReference().Parity(symbols, 8);
    // The stored order is q7 first, which is libfec's parity[0].
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(SymbolLsbFirst(code, i, 9), parity[i]) << round << " " << i;
  }
}

}  // namespace
