// The Reed-Solomon code of the Mirtek system block against libfec (native builds only):
// GF(2^10) of x^10 + x^3 + 1, first root α^0, 6 check symbols, 520 message symbols.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "schemes/device/BBMgr_MirtekQ4_Skip.h"

extern "C" {
#include <fec.h>
}

namespace {

TEST(MirtekRsReference, ParityMatchesLibfec) {
  // 1023 = 520 message + 6 check + 497 padding symbols.
  void* rs = init_rs_int(10, 0x409, 0, 1, 6, 497);
  ASSERT_NE(rs, nullptr);
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    std::vector<uint8_t> bytes(520);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(round == 0 ? 0xFF : rng());
    // A byte's symbol is its bits reversed, shifted up by two.
    std::vector<unsigned> symbols(520);
    for (uint32_t i = 0; i < 520; ++i) {
      unsigned r = 0;
      for (unsigned k = 0; k < 8; ++k) r |= (bytes[i] >> k & 1u) << (7 - k);
      symbols[i] = r << 2;
    }
    unsigned parity[6];
    encode_rs_int(rs, symbols.data(), parity);
    // Four zero bits, then parity[0] (the highest coefficient) .. parity[5], each bit 0 first.
    uint8_t expected[8] = {};
    uint32_t bit = 4;
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < 10; ++i, ++bit)
        if (parity[k] >> i & 1u) expected[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
    uint8_t got[8];
    BBMgr_MirtekQ4_Skip::ecc_gen_ecc(bytes.data(), got);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 8), std::vector<uint8_t>(expected, expected + 8)) << round;
  }
  free_rs_int(rs);
}

}  // namespace
