// The spare codes against a bit-by-bit reference of their parities, and the two spare
// layouts byte for byte on small and large pages of both families.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "schemes/mtk/MTKSpareECC.h"

namespace {

// Parity of every bit of the bytes whose index has bit j equal to value.
uint32_t RefLine(const std::vector<uint8_t>& d, unsigned j, unsigned value) {
  uint32_t p = 0;
  for (size_t i = 0; i < d.size(); ++i)
    if (((i >> j) & 1u) == value) p ^= std::popcount(static_cast<unsigned>(d[i])) & 1u;
  return p;
}
// LP(k) by its definition.
uint32_t RefLP(const std::vector<uint8_t>& d, unsigned k) { return RefLine(d, k / 2, k & 1u); }
// CP0..CP5 by the bits each covers.
uint32_t RefCP(const std::vector<uint8_t>& d, unsigned k) {
  static const std::vector<std::vector<unsigned>> kBits = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                                           {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  uint32_t p = 0;
  for (uint8_t byte : d)
    for (unsigned b : kBits[k]) p ^= (byte >> b) & 1u;
  return p;
}

// A byte from named parities: "L4" is LP4, "C2" is CP2, "0" a zero bit; bit 0 first.
uint8_t RefByte(const std::vector<uint8_t>& d, const std::vector<std::string>& bits, bool invert) {
  uint8_t v = 0;
  for (unsigned i = 0; i < bits.size(); ++i) {
    if (bits[i] == "0") continue;
    const unsigned k = static_cast<unsigned>(std::stoi(bits[i].substr(1)));
    const uint32_t parity = bits[i][0] == 'L' ? RefLP(d, k) : RefCP(d, k);
    v |= static_cast<uint8_t>((parity ^ (invert ? 1u : 0u)) << i);
  }
  return v;
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(gen());
  return v;
}

TEST(MTKSpareCodeTest, XorTableIsTheByteParity) {
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ(XORTable[i], std::popcount(i) & 1u) << i;
}

TEST(MTKSpareCodeTest, KnownAnswers) {
  std::vector<uint8_t> erased(512, 0xFF), zero(512, 0x00), one(512, 0x00);
  one[0] = 0x01;
  uint8_t c4[4];
  GetECCVal(erased.data(), c4);
  EXPECT_EQ(std::vector<uint8_t>(c4, c4 + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  GetECCVal(one.data(), c4);
  EXPECT_EQ(std::vector<uint8_t>(c4, c4 + 4), (std::vector<uint8_t>{0xFF, 0x0F, 0x00, 0x00}));
  uint8_t c3[3];
  for (const auto* d : {&erased, &zero}) {
    make_ecc_256_ECC2(c3, d->data());
    EXPECT_EQ(std::vector<uint8_t>(c3, c3 + 3), (std::vector<uint8_t>{0x7F, 0xF7, 0xFF}));
    uint8_t c2[2];
    make_ecc_8_ECC2(c2, d->data());
    EXPECT_EQ(std::vector<uint8_t>(c2, c2 + 2), (std::vector<uint8_t>{0x7F, 0x7F}));
  }
}

TEST(MTKSpareCodeTest, CodesMatchTheBitwiseReference) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::vector<uint8_t> d512 = Random(512, seed);
    uint8_t c4[4];
    GetECCVal(d512.data(), c4);
    EXPECT_EQ(c4[0], RefByte(d512, {"C0", "C2", "C4", "L0", "L2", "L4", "L6", "L8"}, false)) << seed;
    EXPECT_EQ(c4[1], RefByte(d512, {"L10", "L12", "L14", "L16"}, false)) << seed;
    EXPECT_EQ(c4[2], RefByte(d512, {"C1", "C3", "C5", "L1", "L3", "L5", "L7", "L9"}, false)) << seed;
    EXPECT_EQ(c4[3], RefByte(d512, {"L11", "L13", "L15", "L17"}, false)) << seed;

    const std::vector<uint8_t> d256(d512.begin(), d512.begin() + 256);
    uint8_t c3[3];
    make_ecc_256_ECC2(c3, d256.data());
    // The inverted zero bits come out as set and are cleared again: bit 7 of byte 0, bit 3 of 1.
    EXPECT_EQ(c3[0], RefByte(d256, {"L2", "L4", "L6", "L8", "L10", "L12", "L14", "0"}, true)) << seed;
    EXPECT_EQ(c3[1], RefByte(d256, {"L11", "L13", "L15", "0", "C0", "C2", "C4", "L0"}, true)) << seed;
    EXPECT_EQ(c3[2], RefByte(d256, {"C1", "C3", "C5", "L1", "L3", "L5", "L7", "L9"}, true)) << seed;

    const std::vector<uint8_t> d8(d512.begin(), d512.begin() + 8);
    uint8_t c2[2];
    make_ecc_8_ECC2(c2, d8.data());
    EXPECT_EQ(c2[0], RefByte(d8, {"C0", "C2", "C4", "L0", "L2", "L4", "L6", "0"}, true)) << seed;
    EXPECT_EQ(c2[1], RefByte(d8, {"C1", "C3", "C5", "L1", "L3", "L5", "L7", "0"}, true)) << seed;
    EXPECT_TRUE(c2[1] & 0x40) << "LP7' is always set";
  }
}

// A page of main then spare bytes, main random, spare filled with a marker per byte.
struct Page {
  std::vector<uint8_t> bytes;
  uint32_t main;
  Page(uint32_t main_bytes, uint32_t spare_bytes, uint32_t seed) : bytes(Random(main_bytes, seed)), main(main_bytes) {
    for (uint32_t i = 0; i < spare_bytes; ++i) bytes.push_back(static_cast<uint8_t>(0xA0 + i));
  }
  uint8_t* Spare() { return bytes.data() + main; }
  std::vector<uint8_t> SpareAt(uint32_t at, uint32_t n) const {
    return {bytes.begin() + main + at, bytes.begin() + main + at + n};
  }
  std::vector<uint8_t> Code(uint32_t sector) const {
    uint8_t c[4];
    GetECCVal(bytes.data() + 512 * sector, c);
    return {c, c + 4};
  }
  // The little-endian 16-bit sum of all spare words but the last.
  std::vector<uint8_t> SpareSum(uint32_t words) const {
    uint32_t sum = 0;
    for (uint32_t w = 0; w + 1 < words; ++w) sum += bytes[main + 2 * w] | bytes[main + 2 * w + 1] << 8;
    return {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)};
  }
};

TEST(MTKSpareLayoutTest, FirstLayoutSmallPageWithChecksum) {
  const MTKSpareECC small{MTK_SPARE_FAMILY_B, 512, 16, 1};
  Page p(512, 16, 3);
  const Page before = p;
  small.SetSpareAreaValues(p.bytes.data(), p.Spare(), false, 0);
  EXPECT_EQ(p.SpareAt(0, 8), before.SpareAt(0, 8));
  EXPECT_EQ(p.SpareAt(12, 2), before.SpareAt(12, 2));
  EXPECT_EQ(p.SpareAt(8, 4), p.Code(0));
  EXPECT_EQ(p.SpareAt(14, 2), p.SpareSum(8)) << "covers the code just written";
  EXPECT_EQ(std::vector<uint8_t>(p.bytes.begin(), p.bytes.begin() + 512),
            std::vector<uint8_t>(before.bytes.begin(), before.bytes.begin() + 512));
}

TEST(MTKSpareLayoutTest, FirstLayoutLargePageCodesAndChecksum) {
  const MTKSpareECC large{MTK_SPARE_FAMILY_B, 2048, 64, 1};
  Page p(2048, 64, 4);
  const Page before = p;
  large.SetSpareAreaValues(p.bytes.data(), p.Spare(), false, 0x11223344);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(p.SpareAt(44 + 4 * k, 4), p.Code(k)) << k;
  EXPECT_EQ(p.SpareAt(0, 44), before.SpareAt(0, 44));  // no value without the alternate flag
  EXPECT_EQ(p.SpareAt(62, 2), p.SpareSum(32));
}

struct AlternateCase {
  const char* name;
  MTKSpareECC geometry;
  uint32_t main_bytes;
  bool store_value;
  std::vector<uint32_t> coded;  // spare offsets of the codes written, sector 0 first
  uint32_t value_at;            // where the value lands (when stored)
};

class MTKSpareAlternateTest : public testing::TestWithParam<AlternateCase> {};

TEST_P(MTKSpareAlternateTest, CodesAndValue) {
  const AlternateCase& c = GetParam();
  const uint32_t spare = c.geometry.SpareBytes();
  Page p(c.main_bytes, spare, 5);
  const Page before = p;
  c.geometry.SetSpareAreaValues(p.bytes.data(), p.Spare(), true, 0x0102030F, c.store_value);
  std::vector<bool> named(spare, false);
  for (uint32_t k = 0; k < c.coded.size(); ++k) {
    EXPECT_EQ(p.SpareAt(c.coded[k], 4), p.Code(k)) << "sector " << k;
    for (uint32_t i = 0; i < 4; ++i) named[c.coded[k] + i] = true;
  }
  if (c.store_value) {
    EXPECT_EQ(p.SpareAt(c.value_at, 4), (std::vector<uint8_t>{0x0F, 0x03, 0x02, 0x01}));
    for (uint32_t i = 0; i < 4; ++i) named[c.value_at + i] = true;
  }
  // No checksum with the alternate flag: everything else is the caller's.
  for (uint32_t i = 0; i < spare; ++i)
    if (!named[i]) {
      EXPECT_EQ(p.bytes[p.main + i], before.bytes[before.main + i]) << "spare byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MTK, MTKSpareAlternateTest,
    testing::Values(AlternateCase{"FamilyA_large_two_sectors", {MTK_SPARE_FAMILY_A, 2048, 64, 1}, 2048, true, {8, 24}, 4},
                    AlternateCase{"FamilyB_large_four_sectors", {MTK_SPARE_FAMILY_B, 2048, 64, 1}, 2048, true, {8, 24, 40, 56}, 4},
                    AlternateCase{"FamilyB_value_left_out", {MTK_SPARE_FAMILY_B, 2048, 64, 1}, 2048, false, {8, 24, 40, 56}, 4},
                    AlternateCase{"Small_page", {MTK_SPARE_FAMILY_A, 512, 16, 1}, 512, true, {0}, 12},
                    // 1024 words of 16 bits: small for family A, large for family B.
                    AlternateCase{"FamilyA_x16_1024_words_small", {MTK_SPARE_FAMILY_A, 1024, 32, 2}, 2048, true, {0}, 12},
                    AlternateCase{"FamilyB_x16_1024_words_large", {MTK_SPARE_FAMILY_B, 1024, 32, 2}, 2048, true, {8, 24, 40, 56}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MTKSpareLayoutTest, SecondLayoutHalfSectorsAndHeadCode) {
  for (const MTK_SPARE_FAMILY_E family : {MTK_SPARE_FAMILY_A, MTK_SPARE_FAMILY_B}) {
    for (const bool head : {false, true}) {
      const MTKSpareECC large{family, 2048, 64, 1};
      Page p(2048, 64, 6);
      const Page before = p;
      large.SetSpareAreaValues_Ver2(p.bytes.data(), p.Spare(), head);
      const uint32_t sectors = family == MTK_SPARE_FAMILY_A && head ? 2 : 4;
      std::vector<bool> named(64, false);
      for (uint32_t k = 0; k < sectors; ++k) {
        const uint32_t base = 8 + 16 * k;
        uint8_t lo[3], hi[3];
        make_ecc_256_ECC2(lo, p.bytes.data() + 512 * k);
        make_ecc_256_ECC2(hi, p.bytes.data() + 512 * k + 256);
        EXPECT_EQ(p.SpareAt(base, 3), std::vector<uint8_t>(lo, lo + 3));
        EXPECT_EQ(p.SpareAt(base + 3, 3), std::vector<uint8_t>(hi, hi + 3));
        for (uint32_t i = 0; i < 6; ++i) named[base + i] = true;
        if (head) {
          // Over the eight bytes before the code as the caller left them.
          uint8_t h[2];
          make_ecc_8_ECC2(h, before.bytes.data() + 2048 + base - 8);
          EXPECT_EQ(p.SpareAt(base + 6, 2), std::vector<uint8_t>(h, h + 2));
          named[base + 6] = named[base + 7] = true;
        }
      }
      for (uint32_t i = 0; i < 64; ++i)
        if (!named[i]) {
          EXPECT_EQ(p.bytes[2048 + i], before.bytes[2048 + i]) << family << head << " byte " << i;
        }
    }
  }
}

TEST(MTKSpareLayoutTest, CodesThatDoNotFitAreLeftOut) {
  // A 64-byte main area with an 8-byte spare: no sector and no code slot fits; only the
  // checksum is written.
  const MTKSpareECC tiny{MTK_SPARE_FAMILY_B, 32, 4, 2};
  Page p(64, 8, 7);
  const Page before = p;
  tiny.SetSpareAreaValues(p.bytes.data(), p.Spare(), false, 0);
  EXPECT_EQ(p.SpareAt(0, 6), before.SpareAt(0, 6));
  const std::vector<uint8_t> sum = p.SpareSum(4);
  EXPECT_EQ(p.SpareAt(6, 2), sum);
  const Page summed = p;
  tiny.SetSpareAreaValues_Ver2(p.bytes.data(), p.Spare(), true);
  EXPECT_EQ(p.bytes, summed.bytes);
}

}  // namespace
