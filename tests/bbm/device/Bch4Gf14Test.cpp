// The four-bit BCH spare code over GF(2^14): known answers, and every byte against a
// bit-serial register built from the generator's coefficients.
#include <algorithm>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "schemes/device/Bch4Gf14.h"

namespace bbm_test {
namespace {

std::vector<uint8_t> Parity(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> parity(7, 0xAA);
  Bch4Gf14Encode(data.data(), parity.data(), 14, 4224, 4168, 4, 521, 7);
  return parity;
}

// The 56-stage register: feedback = data bit XOR stage 55, stage j takes stage j - 1 XOR
// the feedback where g_j is 1.
std::vector<uint8_t> SerialParity(const std::vector<uint8_t>& data) {
  const uint64_t g = 0x1B98B3A06375B75u;
  uint64_t stages = 0;
  for (uint8_t byte : data)
    for (int bit = 7; bit >= 0; --bit) {
      const uint64_t feedback = ((byte >> bit) & 1u) ^ (stages >> 55 & 1u);
      stages = (stages << 1) & ((uint64_t{1} << 56) - 1);
      if (feedback) stages ^= g & ((uint64_t{1} << 56) - 1);
    }
  std::vector<uint8_t> out(7);
  for (int i = 0; i < 7; ++i) out[i] = static_cast<uint8_t>(stages >> (48 - 8 * i));
  return out;
}

TEST(Bch4Gf14, KnownAnswers) {
  std::vector<uint8_t> zeros_then_ff(521, 0x00);
  std::fill(zeros_then_ff.begin() + 512, zeros_then_ff.end(), 0xFF);
  EXPECT_EQ(Parity(zeros_then_ff), (std::vector<uint8_t>{0xEE, 0x94, 0x23, 0x4B, 0xA3, 0x78, 0x19}));
  EXPECT_EQ(Parity(std::vector<uint8_t>(521, 0xFF)), (std::vector<uint8_t>{0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0}));
  EXPECT_EQ(Parity(std::vector<uint8_t>(521, 0x00)), std::vector<uint8_t>(7, 0x00));
}

TEST(Bch4Gf14, MatchesTheSerialRegister) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    std::vector<uint8_t> data(521);
    for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
    EXPECT_EQ(Parity(data), SerialParity(data));
  }
  EXPECT_EQ(Bch4Gf14LengthsGet(14, 4, 512, 16).data_bytes, 521u);
  EXPECT_EQ(Bch4Gf14LengthsGet(14, 4, 512, 16).parity_bytes, 7u);
}

TEST(Bch4Gf14, SpareFillingPerSector) {
  // Two sectors of 2048 + 64: sector i's slice is spare bytes 16i .. 16i + 15.
  std::vector<uint8_t> page(2112, 0xFF);
  std::fill(page.begin(), page.begin() + 2048, 0x00);
  page[512] = 0x5A;
  page[2048 + 16 + 3] = 0x11;  // inside sector 1's nine data bytes
  Bch4Gf14SpareFill(page.data(), 2048, 64, true);
  for (uint32_t i = 0; i < 4; ++i) {
    std::vector<uint8_t> data(512 + 9);
    std::copy_n(page.begin() + 512 * i, 512, data.begin());
    std::copy_n(page.begin() + 2048 + 16 * i, 9, data.begin() + 512);
    EXPECT_EQ(std::vector<uint8_t>(page.begin() + 2048 + 16 * i + 9, page.begin() + 2048 + 16 * i + 16),
              SerialParity(data))
        << i;
  }
  EXPECT_EQ(page[2048 + 16 + 3], 0x11);
  // Without the slice, nine 0xFF enter whatever the slice holds.
  std::vector<uint8_t> other(page);
  Bch4Gf14SpareFill(other.data(), 2048, 64, false);
  std::vector<uint8_t> data(other.begin() + 512, other.begin() + 1024);
  data.insert(data.end(), 9, 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(other.begin() + 2048 + 25, other.begin() + 2048 + 32), SerialParity(data));
}

}  // namespace
}  // namespace bbm_test
