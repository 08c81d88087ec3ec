// The Monahans family's codes against references written from their definitions, bit by
// bit, and against known answers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ecc/Bch.h"
#include "schemes/monahans/BootRomBch.h"
#include "schemes/monahans/MonahansECC6.h"

namespace {

using Bytes6 = std::array<uint8_t, 6>;

// The 6-byte code straight from its definition: 44 parities, each a sum of bits.
Bytes6 Ecc6Reference(const uint8_t* s, unsigned word_size) {
  // Each sector is taken as 256 words of 16 bits. The even bits of a word form stream 0 and the
  // odd bits stream 1, giving 8 bits per word and stream.
  int bit[2][256][8];
  for (unsigned i = 0; i < 256; ++i) {
    // With word size 2 the first byte of a pair is the high half, with size 1 the second. That is
    // why swapping the bytes of each pair and changing the word size gives the same code.
    const unsigned w = word_size == 2 ? (s[2 * i] << 8 | s[2 * i + 1]) : (s[2 * i + 1] << 8 | s[2 * i]);
    for (unsigned j = 0; j < 8; ++j) bit[0][i][j] = w >> (2 * j) & 1, bit[1][i][j] = w >> (2 * j + 1) & 1;
  }
  // The sets come in complementary pairs: an even c takes the positions whose bit c / 2 is clear,
  // and c + 1 those where it is set.
  static const int kColumns[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  const auto cp = [&](int stream, int c) {
    int v = 0;
    for (unsigned i = 0; i < 256; ++i)
      for (int k : kColumns[c]) v ^= bit[stream][i][k];
    return v;
  };
  // Sums the bits of the words whose index has bit n equal to set, so the two values of set split
  // the sector into halves for each n.
  const auto lp = [&](int stream, int n, int set) {
    int v = 0;
    for (unsigned i = 0; i < 256; ++i)
      if (static_cast<int>(i >> n & 1) == set)
        for (int k = 0; k < 8; ++k) v ^= bit[stream][i][k];
    return v;
  };
  std::vector<int> order;  // per parity: 0..5 CP, 10 + n LPn0, 20 + n LPn1
  // The first half lists the parities of the clear sides, the second those of the set sides. Each
  // has 3 column and 8 line parities, 22 in total.
  for (int half = 0; half < 2; ++half) {
    for (int c = half; c < 6; c += 2) order.push_back(c);
    for (int n = 0; n < 8; ++n) order.push_back((half ? 20 : 10) + n);
  }
  Bytes6 ecc{};
  unsigned k = 0;
  for (int item : order)
    for (int stream = 0; stream < 2; ++stream, ++k) {
      const int v = item < 10 ? cp(stream, item) : lp(stream, item % 10, item >= 20);
      ecc[k / 8] |= static_cast<uint8_t>(v << (k % 8));
    }
  return ecc;
}

Bytes6 Ecc6(const std::vector<uint8_t>& sector, uint8_t word_size) {
  Bytes6 ecc{};
  ECC_Monahans_6BYTE(sector.data(), ecc.data(), word_size);
  return ecc;
}

// Gives the same bytes for the same salt. The shifted terms keep the data from simply repeating
// after 256 bytes.
std::vector<uint8_t> Pattern(uint32_t n, uint32_t salt) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 131 + salt * 29 + (i >> 3) * salt) ^ (i >> 7));
  return v;
}

TEST(MonahansECC6, KnownAnswers) {
  std::vector<uint8_t> one(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(Ecc6(std::vector<uint8_t>(512, 0x00), 1), (Bytes6{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Ecc6(std::vector<uint8_t>(512, 0xFF), 2), (Bytes6{0, 0, 0, 0, 0, 0}));
  // The single one is bit 0 of word 0, so the 11 clear-side parities of stream 0 are set, at even
  // places 0 to 20: 55 55 15.
  EXPECT_EQ(Ecc6(one, 1), (Bytes6{0x55, 0x55, 0x15, 0x00, 0x00, 0x00}));
  // Now the same byte is the high half, and its one is bit 8, position 4 of stream 0. That leaves
  // the set 0-3 and joins 4-7: place 4 clears, making 0x45, and place 26 is set, making byte 3
  // equal 0x04.
  EXPECT_EQ(Ecc6(one, 2), (Bytes6{0x45, 0x55, 0x15, 0x04, 0x00, 0x00}));
}

TEST(MonahansECC6, MatchesTheReferenceAndIsLinear) {
  for (uint32_t salt = 1; salt < 5; ++salt) {
    const std::vector<uint8_t> a = Pattern(512, salt), b = Pattern(512, salt + 7);
    std::vector<uint8_t> x(512), swapped(512);
    // The code is made of sums of bits, so the code of a ^ b must be the XOR of both codes. This
    // finds errors that a mistake shared with the reference would hide.
    for (uint32_t i = 0; i < 512; ++i) x[i] = a[i] ^ b[i], swapped[i] = a[i ^ 1];
    for (uint8_t ws : {uint8_t{1}, uint8_t{2}}) {
      const Bytes6 ea = Ecc6(a, ws), eb = Ecc6(b, ws), ex = Ecc6(x, ws);
      EXPECT_EQ(ea, Ecc6Reference(a.data(), ws)) << "salt " << salt << " ws " << int{ws};
      for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(ex[k], ea[k] ^ eb[k]);
      EXPECT_EQ(ea[5] & 0xF0, 0);
    }
    EXPECT_EQ(Ecc6(a, 1), Ecc6(swapped, 2));
  }
}

TEST(MonahansECC6, StoreKeepsInsideTheSpareArea) {
  // A 4096-byte main area with a 64-byte spare area has room for four codes only.
  std::vector<uint8_t> page(4096 + 64 + 8, 0xAB);
  for (uint32_t i = 0; i < 4096; ++i) page[i] = static_cast<uint8_t>(i * 7);
  // The codes start at spare byte 40 with 6 bytes each, so four end exactly at byte 64. A
  // 4096-byte page has eight sectors; the 8 guard bytes behind the spare area show whether a fifth
  // code is written.
  MonahansECC6Store(page.data(), 4096, 64, 2);
  for (uint32_t j = 0; j < 4; ++j) {
    const Bytes6 e = Ecc6(std::vector<uint8_t>(page.begin() + 512 * j, page.begin() + 512 * (j + 1)), 2);
    const uint8_t* at = page.data() + 4096 + 40 + 6 * j;
    // For word size 2 the code bytes are stored swapped in pairs.
    EXPECT_EQ((Bytes6{at[0], at[1], at[2], at[3], at[4], at[5]}), (Bytes6{e[1], e[0], e[3], e[2], e[5], e[4]}));
  }
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(page[4096 + i], 0xAB);
  for (uint32_t i = 4096 + 64; i < page.size(); ++i) EXPECT_EQ(page[i], 0xAB);
}

using Ecc30 = std::array<uint8_t, kBootRomEccBytes>;

// The input has to hold at least kBootRomEccData bytes, since the function is given no length.
Ecc30 BootRom(const std::vector<uint8_t>& data) {
  Ecc30 ecc{};
  CalBootRomEcc(data.data(), ecc.data());
  return ecc;
}

TEST(BootRomBch, KnownAnswers) {
  std::vector<uint8_t> data(kBootRomEccData, 0);
  EXPECT_EQ(BootRom(data), Ecc30{});
  data[0] = 'a', data[1] = 'b', data[2] = 'c';
  EXPECT_EQ(BootRom(data), (Ecc30{0x09, 0xdb, 0x07, 0x89, 0x4a, 0x62, 0x8d, 0x34, 0x47, 0xf6, 0xc2, 0x4d, 0xca, 0x7b, 0xc3,
                                  0x3d, 0xed, 0xc0, 0x16, 0xf7, 0x30, 0x46, 0xfc, 0x31, 0x4f, 0x67, 0x7f, 0x02, 0x41, 0x9b}));
}

TEST(BootRomBch, TheLowestMessageBitGivesTheGenerator) {
  std::vector<uint8_t> data(kBootRomEccData, 0);
  // Bytes are read bit 0 first, so bit 7 of the last byte is the message's lowest coefficient.
  data.back() = 0x80;  // x^240 alone: its remainder is g(x) - x^240
  const Ecc30 ecc = BootRom(data);
  unsigned weight = 1;  // g_240
  for (uint8_t b : ecc) weight += static_cast<unsigned>(__builtin_popcount(b));
  EXPECT_EQ(weight, 139u);
  // The parity runs backwards: bit 7 of byte 0 is the coefficient of x^0.
  EXPECT_EQ(ecc[0] >> 7, 1);  // g_0
}

TEST(BootRomBch, IsLinearAndReadsOnly2080Bytes) {
  // The vectors are 32 bytes longer than the code's input, so flipping the last byte at the end
  // must not change the result.
  std::vector<uint8_t> a = Pattern(kBootRomEccData + 32, 3), b = Pattern(kBootRomEccData + 32, 11);
  std::vector<uint8_t> x(a.size());
  for (uint32_t i = 0; i < a.size(); ++i) x[i] = a[i] ^ b[i];
  const Ecc30 ea = BootRom(a), eb = BootRom(b), ex = BootRom(x);
  for (unsigned k = 0; k < kBootRomEccBytes; ++k) EXPECT_EQ(ex[k], ea[k] ^ eb[k]);
  a.back() ^= 0xFF;
  EXPECT_EQ(BootRom(a), ea);
}

TEST(BootRomBch, StoredBehindTheDataItFormsOneCodeword) {
  // In reverse byte order right after the data, the parity completes a codeword: the run
  // of 2110 bytes, read bit 0 first, is a multiple of g(x), so its own parity is zero.
  std::vector<uint8_t> page(2112, 0xFF);
  const std::vector<uint8_t> data = Pattern(kBootRomEccData, 5);
  std::memcpy(page.data(), data.data(), data.size());
  const Ecc30 ecc = BootRom(data);
  // The parity goes to 2080, behind the 2048 main bytes and the 32 spare bytes that count as data.
  // Reversing the bytes puts ecc[0], which holds the x^0 coefficient, last, as a codeword read in
  // order needs.
  BootRomEccStore(page.data(), 2048, ecc.data(), 1);
  for (unsigned i = 0; i < kBootRomEccBytes; ++i) EXPECT_EQ(page[2080 + i], ecc[29 - i]);
  // A separate encoder of 15 * 16 = 240 parity bits does the check, so a mistake in the tested
  // function does not cancel itself out.
  static const BCHEncoder code(15, 0x8003, 16);
  BCHEncoder::Remainder rem(code, BCHEncoder::LSB_FIRST);
  rem.Feed(page.data(), kBootRomEccData + kBootRomEccBytes);
  for (unsigned k = 0; k < 240; ++k) ASSERT_EQ(rem.Coefficient(k), 0u) << k;
  EXPECT_EQ(page[2110], 0xFF);
  EXPECT_EQ(page[2111], 0xFF);
  BootRomEccStore(page.data(), 2048, ecc.data(), 2);
  // For 16-bit words the index is flipped in its lowest bit. 30 is even, so the swapped bytes stay
  // within the same 30 places and overwrite the first store.
  for (unsigned i = 0; i < kBootRomEccBytes; ++i) EXPECT_EQ(page[2080 + (i ^ 1u)], ecc[29 - i]);
}

}  // namespace
