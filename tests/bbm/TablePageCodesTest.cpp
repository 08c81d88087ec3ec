// The codes of the table pages: known answers, and each fast form against the code's
// definition computed bit by bit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BBMgr_Skip_FennOne.h"
#include "BBMgr_Skip_HCC_EFFS.h"
#include "QDBBT.h"

namespace bbm_test {
namespace {

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// platform and a failure can be repeated from it.
std::vector<uint8_t> RandomBytes(uint32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Bit k is bit k & 7, lowest first, of byte k >> 3: k = 2047 sets the top bit of byte 255. k must
// be below 8 * n.
std::vector<uint8_t> WithBits(uint32_t n, std::initializer_list<uint32_t> bits) {
  std::vector<uint8_t> v(n, 0);
  for (uint32_t k : bits) v[k >> 3] = static_cast<uint8_t>(v[k >> 3] | 1u << (k & 7));
  return v;
}

// CRC-32/BZIP2, one bit at a time.
uint32_t Bzip2BitByBit(const uint8_t* data, uint32_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < n; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      // Data goes in from the highest bit down; the polynomial is applied when the data bit
      // differs from the bit about to be shifted out.
      const uint32_t in = (data[i] >> bit & 1u) ^ (crc >> 31);
      crc = crc << 1 ^ (in ? 0x04C11DB7u : 0u);
    }
  return ~crc;
}

// The page code straight from its table of data-bit groups.
uint16_t PageCodeByGroups(const uint8_t* data) {
  // Parity of the data bits for which includes(byte index, bit index) holds.
  auto group = [&](auto includes) {
    uint32_t x = 0;
    for (uint32_t i = 0; i < 256; ++i)
      for (uint32_t j = 0; j < 8; ++j)
        if (includes(i, j)) x ^= data[i] >> j & 1u;
    return x;
  };
  // Bits 0-2 come from the bit index, 3-10 from the byte index, 12 and 13 from two further
  // bit-index groups; 11 and 14 stay zero. Bit 0 of byte 0 alone falls in groups 12 and 13 only,
  // and code bit 13 then sets the parity in bit 15: 0xB000.
  uint32_t code = group([](uint32_t, uint32_t j) { return j & 1; }) |
                  group([](uint32_t, uint32_t j) { return j & 2; }) << 1 |
                  group([](uint32_t, uint32_t j) { return j & 4; }) << 2 |
                  group([](uint32_t, uint32_t j) { return !(j & 1); }) << 12 |
                  group([](uint32_t, uint32_t j) { return j == 0 || j == 1 || j == 4 || j == 5; }) << 13;
  for (uint32_t m = 0; m < 8; ++m) code |= group([m](uint32_t i, uint32_t) { return i >> m & 1; }) << (3 + m);
  uint32_t parity = 0;
  // Code bits 0 and 12 are left out of the parity.
  for (uint32_t k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) parity ^= code >> k & 1;
  return static_cast<uint16_t>(code | parity << 15);
}

TEST(TablePageCodesTest, FennOneCrc) {
  // The last four bytes are not fed to the CRC but XORed onto it as a big-endian word; zeros there
  // leave the plain CRC of "123456789".
  EXPECT_EQ(BBMgr_Skip_FennOne::calc_crc(Text(std::string("123456789") + std::string(4, '\0')).data(), 13),
            0xFC891918u);
  for (uint32_t n : {8u, 13u, 512u, 2048u}) {
    const std::vector<uint8_t> data = RandomBytes(n, n);
    const uint32_t last =
        uint32_t{data[n - 4]} << 24 | uint32_t{data[n - 3]} << 16 | uint32_t{data[n - 2]} << 8 | data[n - 1];
    EXPECT_EQ(BBMgr_Skip_FennOne::calc_crc(data.data(), n), Bzip2BitByBit(data.data(), n - 4) ^ last) << n << " bytes";
  }
}

TEST(TablePageCodesTest, HccChecksum) {
  uint8_t out[4] = {};
  EXPECT_EQ(BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(Text("abc").data(), 3, out), 0x03794644u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x44, 0x46, 0x79, 0x03}));
  // Feeding the bytes one by one from kChecksumInit gives the same value, with no closing step.
  uint32_t crc = BBMgr_Skip_HCC_EFFS::kChecksumInit;
  for (uint8_t c : Text("abc")) crc = BBMgr_Skip_HCC_EFFS::CRC32Helper(crc, c);
  EXPECT_EQ(crc, 0x03794644u);
}

TEST(TablePageCodesTest, KnownAnswers) {
  using Code = uint32_t (*)(const uint8_t*);
  const Code spare = BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea;
  const Code page = [](const uint8_t* chunk) -> uint32_t { return QDBBT::NAND_m_Ecc1Calculate(chunk); };
  struct Case {
    const char* name;
    Code code;
    std::vector<uint8_t> data;
    uint32_t expected;
  };
  // The expected spare codes fit an XOR of 0xFFFF * (k + 1) over the set bits k: bits 0 and 1 give
  // 0xFFFF ^ 0x1FFFE = 0x10001.
  const Case cases[] = {
      {"spare code, bit 0", spare, WithBits(2048, {0}), 0x0000FFFFu},
      {"spare code, bits 0 and 1", spare, WithBits(2048, {0, 1}), 0x00010001u},
      {"spare code, all ones", spare, std::vector<uint8_t>(2048, 0xFF), 0u},
      {"spare code, last bit", spare, WithBits(2048, {16383}), 0xFFFFu * 16384u},
      {"page code, zeros", page, std::vector<uint8_t>(256, 0), 0x0000},
      {"page code, ones", page, std::vector<uint8_t>(256, 0xFF), 0x0000},
      {"page code, bit 0 of byte 0", page, WithBits(256, {0}), 0xB000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code(c.data.data()), c.expected) << c.name;
}

TEST(TablePageCodesTest, QdPageCodeFollowsItsBitGroups) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::vector<uint8_t> chunk = RandomBytes(256, seed);
    EXPECT_EQ(QDBBT::NAND_m_Ecc1Calculate(chunk.data()), PageCodeByGroups(chunk.data())) << "seed " << seed;
  }
  // 97 is 1 modulo 8, so the 22 bits tried move on one place within the byte each time and cover
  // all eight places.
  for (uint32_t bit = 0; bit < 2048; bit += 97) {
    const std::vector<uint8_t> chunk = WithBits(256, {bit});
    EXPECT_EQ(QDBBT::NAND_m_Ecc1Calculate(chunk.data()), PageCodeByGroups(chunk.data())) << "bit " << bit;
  }
  // Reads exactly 256 bytes: what follows the chunk changes nothing.
  std::vector<uint8_t> longer = WithBits(300, {5, 2047, 2048, 2399});
  // Bits 2048 and 2399 are the first and last of the 44 bytes behind the chunk.
  EXPECT_EQ(QDBBT::NAND_m_Ecc1Calculate(longer.data()), PageCodeByGroups(WithBits(256, {5, 2047}).data()));
}

TEST(TablePageCodesTest, QdSwapDword) {
  EXPECT_EQ(QDBBT::SwapDWORD(0x11223344u, true), 0x44332211u);
  EXPECT_EQ(QDBBT::SwapDWORD(0x11223344u, false), 0x11223344u);
}

}  // namespace
}  // namespace bbm_test
