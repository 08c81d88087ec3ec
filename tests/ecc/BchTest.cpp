// The BCH encoder against a bit-serial division, its generators against their known forms,
// and the table-driven library around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "EccTestSupport.h"
#include "ecc/Bch.h"

namespace {

using ecctest::Bytes;
using ecctest::Filled;
using ecctest::Hex;
using Bits = std::vector<uint8_t>;  // one 0/1 per element

// Coefficients g[0..deg] of a polynomial given as its low 64 bits.
Bits Poly64(uint64_t v) {
  // Stops at the highest set bit, so the size is the degree plus one and the last element is 1.
  // 0xB (x^3 + x + 1) gives {1, 1, 0, 1}; zero gives an empty vector.
  Bits g;
  for (; v; v >>= 1) g.push_back(v & 1u);
  return g;
}

// x^104 + the library's 13 generator bytes, highest coefficient first.
Bits LibraryGenerator() {
  Bits g(105, 0);
  // The leading term is not in the 13 bytes, which hold just the 104 coefficients below it.
  g[104] = 1;
  // Bit 7 of byte 0 is x^103 and bit 0 of byte 12 is x^0.
  for (unsigned j = 0; j < 13; ++j)
    for (unsigned b = 0; b < 8; ++b) g[103 - 8 * j - b] = bch::_bgenpoly_data[j] >> (7 - b) & 1u;
  return g;
}

Bits Coefficients(const BchPolynomial& p) {
  // One entry more than the degree, so that the leading 1 is included and the result compares
  // directly with Poly64 and LibraryGenerator.
  Bits g(static_cast<size_t>(p.Degree() + 1));
  for (size_t k = 0; k < g.size(); ++k) g[k] = p.Coefficient(static_cast<unsigned>(k));
  return g;
}

// The remainder of (message bits, first = highest)·x^r by g, bit by bit: rem[k] is x^k's.
Bits BitSerialRemainder(const Bits& message, const Bits& g) {
  // A shift register of r bits. Each message bit enters at the top, which multiplies the message
  // by x^r without appending r zero bits. For g = {1, 1, 0, 1} and the single bit 1 it gives {1,
  // 1, 0}, which is x^3 mod g = x + 1.
  const size_t r = g.size() - 1;
  Bits rem(r, 0);
  for (uint8_t u : message) {
    const uint8_t feedback = u ^ rem[r - 1];
    // Runs from high to low so that rem[k - 1] still holds its value from before this step. The
    // leading coefficient g[r] is never read; it is implied by the feedback.
    for (size_t k = r - 1; k > 0; --k) rem[k] = rem[k - 1] ^ (feedback & g[k]);
    rem[0] = feedback & g[0];
  }
  return rem;
}

// Whether the codeword (bits, first = highest) is a multiple of g.
bool Divisible(Bits word, const Bits& g) {
  // Long division on a copy of the word. Each set bit is cleared by subtracting g aligned to it,
  // which leaves the remainder in the last r bits. The word must have at least r bits.
  const size_t r = g.size() - 1;
  for (size_t i = 0; i + r < word.size(); ++i)
    if (word[i])
      for (size_t k = 0; k <= r; ++k) word[i + k] ^= g[r - k];
  return std::all_of(word.end() - static_cast<long>(r), word.end(), [](uint8_t b) { return b == 0; });
}

void AppendByte(Bits& bits, uint8_t v, bool msbFirst) {
  // 0x01 gives seven zeros and then a 1 with the most significant bit first, and a 1 followed by
  // seven zeros otherwise.
  for (unsigned b = 0; b < 8; ++b) bits.push_back(v >> (msbFirst ? 7 - b : b) & 1u);
}

// Checks two byte and bit orders of one code against the slow division. Each parity is then
// checked a second way, by dividing message and parity together, which does not depend on the
// expected bytes.
TEST(BchMembers, MatchTheBitSerialDivisionOnRandomSectors) {
  const Bits g = LibraryGenerator();
  ecctest::RandomBytes random(0xBC4);
  codeparams cp;
  decparams dp;
  initialize_BCH(&cp, &dp);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // A sector of 512 bytes and three spare bytes; the first format covers the sector alone.
    const Bytes d = random.Next(515);

    // As stored, MSB first; parity MSB-first packed, so the codeword is the sector, then the
    // parity bytes, MSB first.
    const Bytes sector(d.begin(), d.begin() + 512);
    Bits msg;
    for (uint8_t v : sector) AppendByte(msg, v, true);
    Bits rem = BitSerialRemainder(msg, g);
    Bytes expected(13, 0);
    // Puts x^103 in bit 7 of byte 0 and x^0 in bit 0 of byte 12. The 104 bits fill 13 bytes
    // exactly, so no padding is involved.
    for (unsigned k = 0; k < 104; ++k) expected[(103 - k) / 8] |= static_cast<uint8_t>(rem[k] << (k % 8));
    Bytes krvs(13), library(13);
    BCH_KRVS_ParityGet(sector.data(), krvs.data());
    bch_compute_checks(&cp, sector.data(), library.data());
    EXPECT_EQ(krvs, expected);
    EXPECT_EQ(library, expected);
    Bits word = msg;
    for (uint8_t v : krvs) AppendByte(word, v, true);
    EXPECT_TRUE(Divisible(word, g));

    // Pairs of the sector exchanged, the three spare bytes reversed, LSB first; parity
    // reflected, so x^103 is bit 7 of the last byte.
    msg.clear();
    for (unsigned i = 0; i < 512; ++i) AppendByte(msg, d[i ^ 1u], false);
    // Visits 514, 513 and 512, as the condition compares before it decrements.
    for (unsigned i = 515; i-- > 512;) AppendByte(msg, d[i], false);
    rem = BitSerialRemainder(msg, g);
    std::fill(expected.begin(), expected.end(), 0);
    for (unsigned k = 0; k < 104; ++k) expected[k / 8] |= static_cast<uint8_t>(rem[k] << (k % 8));
    // Kept so that the call can be shown to leave its input unchanged.
    const Bytes before = d;
    Bytes spwt(13);
    BCH_SPWT_ParityGet(d.data(), spwt.data());
    EXPECT_EQ(spwt, expected);
    EXPECT_EQ(d, before);
    word = msg;
    // The parity joins the word from x^103 down, as Divisible wants the highest coefficient first,
    // although the bytes store it the other way round.
    for (unsigned k = 104; k-- > 0;) word.push_back(spwt[k / 8] >> (k % 8) & 1u);
    EXPECT_TRUE(Divisible(word, g));
  }
}

// The reference feeds the permuted bytes in one call. The other rounds let the encoder do the
// swapping and reversing itself, over spans of random length, and must reach the same remainder.
TEST(BCHEncoder, GivesOneRemainderForAMessageCutIntoSpans) {
  ecctest::RandomBytes random(0x5A);
  const Bytes d = random.Next(515);
  Bytes permuted;
  for (unsigned i = 0; i < 514; ++i) permuted.push_back(d[i ^ 1u]);
  permuted.push_back(d[514]);  // an odd last byte enters on its own
  // The whole buffer follows once more in reverse, so that both feeding orders take part in one
  // remainder.
  for (unsigned i = 515; i-- > 0;) permuted.push_back(d[i]);

  Bytes whole(13);
  BCHEncoder::Remainder one(BCH_M13_T8, BCHEncoder::LSB_FIRST, true);
  one.Feed(permuted.data(), static_cast<uint32_t>(permuted.size()));
  one.Pack(whole.data(), 13, BCHEncoder::PACK_REFLECTED);

  for (int round = 0; round < 4; ++round) {
    BCHEncoder::Remainder cut(BCH_M13_T8, BCHEncoder::LSB_FIRST, true);
    // Pair-swapped spans must start on even bytes to keep the pairs.
    for (uint32_t at = 0; at < 515;) {
      const uint32_t n = std::min<uint32_t>(515 - at, 2 * (1 + random.Below(40)));
      // An even length keeps the next start even. Only the final span can be odd, because 515 is,
      // and its last byte is then the one without a partner.
      cut.FeedPairSwapped(d.data() + at, n);
      at += n;
    }
    for (uint32_t end = 515; end > 0;) {
      // Spans are taken from the tail towards the front, as the order is reversed across spans as
      // well as within each one. The added 1 keeps every span from being empty, so the loop always
      // advances.
      const uint32_t n = std::min<uint32_t>(end, 1 + random.Below(70));
      cut.FeedReversed(d.data() + end - n, n);
      end -= n;
    }
    Bytes parts(13);
    cut.Pack(parts.data(), 13, BCHEncoder::PACK_REFLECTED);
    EXPECT_EQ(parts, whole) << round;
  }
}

struct Derived {
  unsigned m;
  uint32_t poly;
  unsigned t;
  Bits generator;
};

TEST(BCHEncoder, DerivesTheGeneratorFromFieldAndT) {
  // Written as a list of exponents: x^52, x^34 and so on down to the constant term.
  Bits x52Terms(53, 0);
  for (unsigned k : {52, 34, 33, 28, 27, 25, 24, 20, 19, 16, 15, 14, 13, 9, 7, 6, 5, 3, 0}) x52Terms[k] = 1;
  const Derived cases[] = {
      {13, 0x201B, 8, LibraryGenerator()},
      {13, 0x201B, 4, Poly64(0x14523043AB86ABull)},
      {13, 0x2E91, 4, Poly64(0x1381A10BDA2D8Full)},
      {14, 0x5803, 4, Poly64(0x1B98B3A06375B75ull)},
      {13, 0x25AF, 4, x52Terms},
  };
  for (const Derived& c : cases) {
    SCOPED_TRACE(testing::Message() << "m " << c.m << " p " << std::hex << c.poly << " t " << c.t);
    const BCHEncoder code(c.m, c.poly, c.t);
    // Ends the test if the code was refused, before its generator is looked at.
    ASSERT_TRUE(code.Valid());
    EXPECT_EQ(code.ParityBits(), c.generator.size() - 1);
    // Comparing the vectors also compares the degrees, as their sizes must agree.
    EXPECT_EQ(Coefficients(code.Generator()), c.generator);
  }
  // This generator is not written out. It is pinned by its degree of 15 · 16 = 240, its number of
  // nonzero coefficients and its constant term.
  const BCHEncoder large(15, 0x8003, 16);
  ASSERT_TRUE(large.Valid());
  EXPECT_EQ(large.ParityBits(), 240u);
  EXPECT_EQ(large.Generator().Weight(), 139u);
  EXPECT_TRUE(large.Generator().Coefficient(0));
}

TEST(BCHEncoder, RefusesWhatItCannotServe) {
  BchPolynomial tooLong, tooShort;
  // Flipping coefficients of a fresh polynomial sets them: tooLong is x^241 + 1, one degree above
  // the 240 accepted for the largest code here, and tooShort is x^7 + 1.
  tooLong.Flip(241);
  tooLong.Flip(0);
  tooShort.Flip(7);
  tooShort.Flip(0);
  const BCHEncoder refused[] = {
      BCHEncoder(13, 0x2001, 8),   // x^13 + 1 is not primitive
      BCHEncoder(13, 0x401B, 8),   // degree is not m
      BCHEncoder(16, 0x1100B, 4),  // field beyond 2^15
      BCHEncoder(15, 0x8003, 17),  // 255 parity bits
      BCHEncoder(13, 0x201B, 0),
      BCHEncoder(tooLong),
      BCHEncoder(tooShort),
  };
  for (const BCHEncoder& code : refused) {
    EXPECT_FALSE(code.Valid());
    // Still harmless to use: nothing is divided, the remainder stays zero.
    const Bytes d = Filled(64, 0xA5);
    BCHEncoder::Remainder rem(code);
    rem.Feed(d.data(), 64);
    // Filled with another value first, so the zeros expected below must have been written by Pack.
    Bytes out(32, 0x5A);
    rem.Pack(out.data(), 32, BCHEncoder::PACK_REFLECTED);
    EXPECT_EQ(out, Bytes(32, 0));
  }
}

// Configurations of other codes of the family, with the bytes their formats fix.
struct Member {
  const char* what;
  // Run inside the loop rather than when the table is built, so a failure appears under the trace
  // of its own row. The lambdas hold references to the test's locals and must not outlive it.
  std::function<Bytes()> run;
  const char* expected;
};

// Parity that does not fill the bytes asked for is followed by zeros: 52 bits in 8 bytes leave the
// low half of the seventh byte and all of the eighth at 0, as in "90 00".
Bytes MsbFirst(const BCHEncoder& code, const Bytes& d, uint32_t bytes) {
  BCHEncoder::Remainder rem(code);
  rem.Feed(d.data(), static_cast<uint32_t>(d.size()));
  Bytes out(bytes);
  rem.Pack(out.data(), bytes, BCHEncoder::PACK_MSB_FIRST);
  return out;
}

// Little-endian 16-bit words, each from bit 15 down, message and parity complemented.
Bytes Le16Complemented(const BCHEncoder& code, const Bytes& d, uint32_t bytes) {
  // Complementing both sides turns an erased message into zeros, whose remainder is zero, and then
  // into FF parity. An erased area is thus a valid codeword by itself.
  BCHEncoder::Remainder rem(code, BCHEncoder::MSB_FIRST, true);
  rem.FeedPairSwapped(d.data(), static_cast<uint32_t>(d.size()));
  Bytes out(bytes);
  // 104 parity bits in 14 bytes leave one padding byte, which the complement makes FF. The swap
  // within words puts it ahead of the last parity byte, hence the ending "FF 1D".
  rem.Pack(out.data(), bytes, BCHEncoder::PACK_MSB_FIRST, BCHEncoder::PACK_COMPLEMENT | BCHEncoder::PACK_LE16);
  return out;
}

TEST(BCHEncoder, ReproducesTheFamilysOtherFormats) {
  const BCHEncoder t4(13, 0x2E91, 4);
  BchPolynomial given;
  // The same polynomial that the constructor derives for field 0x2E91 and t 4, so both ways of
  // building the code must give the same bytes.
  given.w[0] = 0x1381A10BDA2D8Full;
  const BCHEncoder t4Given(given);
  const BCHEncoder t4Nfc(13, 0x201B, 4);
  const BCHEncoder gf14(14, 0x5803, 4);
  const BCHEncoder boot(15, 0x8003, 16);
  const Bytes ff512 = Filled(512, 0xFF);

  const Member members[] = {
      {"t 4 over x^13+x^11+x^10+x^9+x^7+x^4+1, erased", [&] { return MsbFirst(t4, ff512, 8); },
       "E6 AB A8 AE 6F 98 90 00"},
      {"the same with the generator given", [&] { return MsbFirst(t4Given, ff512, 8); }, "E6 AB A8 AE 6F 98 90 00"},
      {"t 8 in complemented 16-bit words, zeros", [&] { return Le16Complemented(BCH_M13_T8, Filled(524, 0), 14); },
       "34 C6 10 DA 92 29 EC 4C 8F FE A0 EC FF 1D"},
      {"t 8 in complemented 16-bit words, erased", [&] { return Le16Complemented(BCH_M13_T8, Filled(524, 0xFF), 14); },
       "FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
      {"t 4 in complemented 16-bit words, Bbt0 table",
       [&] { return Le16Complemented(t4Nfc, Filled(520, 0xFF, 512, Hex("42 62 74 30 01")), 8); },
       "53 63 F5 8A C1 18 FF 8F"},
      {"t 4 in complemented 16-bit words, 1tbB table",
       [&] { return Le16Complemented(t4Nfc, Filled(520, 0xFF, 512, Hex("31 74 62 42 01")), 8); },
       "25 50 13 AD 3D 2D FF 4F"},
      {"GF(2^14) t 4, a zero sector and nine FF", [&] { return MsbFirst(gf14, Filled(521, 0, 512, Bytes(9, 0xFF)), 7); },
       "EE 94 23 4B A3 78 19"},
      {"GF(2^14) t 4, erased", [&] { return MsbFirst(gf14, Filled(521, 0xFF), 7); }, "5A 5C A9 0D 3F 49 C0"},
      {"GF(2^15) t 16, abc then zeros, LSB first, low coefficient first from bit 7",
       [&] {
         const Bytes d = Filled(2080, 0, 0, Hex("61 62 63"));
         BCHEncoder::Remainder rem(boot, BCHEncoder::LSB_FIRST);
         rem.Feed(d.data(), 2080);
         Bytes out(30, 0);
         // Packed by hand from the coefficients: x^0 goes to bit 7 of byte 0, and x^9 to bit 6 of
         // byte 1.
         for (unsigned k = 0; k < 240; ++k) out[k / 8] |= static_cast<uint8_t>(rem.Coefficient(k) << (7 - k % 8));
         return out;
       },
       "09 DB 07 89 4A 62 8D 34 47 F6 C2 4D CA 7B C3 3D ED C0 16 F7 30 46 FC 31 4F 67 7F 02 41 9B"},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(m.what);
    EXPECT_EQ(ecctest::ToHex(m.run()), m.expected);
  }
}

// ---- The library

TEST(BchLibrary, FillsItsRecordAndLeavesTheDecoderRecordAlone) {
  codeparams cp;
  decparams dp;
  // Two different fill patterns show later which fields were written and which were left alone.
  std::memset(&cp, 0xA5, sizeof cp);
  std::memset(&dp, 0x5A, sizeof dp);
  build_bch_encoder(&cp);
  // What the caller sets stays as it was.
  EXPECT_EQ(cp.m, 0xA5A5A5A5u);
  EXPECT_EQ(cp.nsyndromes, 0xA5A5A5A5u);
  EXPECT_EQ(cp.dmin, 0xA5A5A5A5u);
  EXPECT_EQ(cp.t, 0xA5A5A5A5u);
  EXPECT_EQ(cp.unused1, 0xA5A5A5A5u);
  EXPECT_EQ(cp.fieldmax, 0xA5A5A5A5u);

  EXPECT_EQ(initialize_BCH(&cp, &dp), 0);
  const uint32_t words[] = {cp.m,         cp.nsyndromes, cp.r,          cp.dmin,      cp.t,
                            cp.k,         cp.n,          cp.unused1,    cp.codebytes, cp.msgbytes,
                            cp.paritybytes, cp.codebytes2, cp.msgbytes2, cp.lutentries, cp.lutentrybytes,
                            cp.lutbits,   cp.fieldmax};
  // In the order of words. Several values follow from m = 13 and t = 8: 16 = 2t, 17 = 2t + 1, 4200
  // = 4096 + 104, 525 = 512 + 13 and 8191 = 2^13 - 1.
  const uint32_t expected[] = {13, 16, 104, 17, 8, 4096, 4200, 1, 525, 512, 13, 525, 512, 256, 13, 8, 8191};
  EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(expected)));
  // The record has room for 16 generator bytes; the three after the 13 used must be zero.
  EXPECT_EQ(Bytes(cp.genpoly, cp.genpoly + 16), Filled(16, 0, 0, Bytes(bch::_bgenpoly_data, bch::_bgenpoly_data + 13)));
  // Compares addresses: the record points at the shared table and holds no copy of it.
  EXPECT_EQ(cp.lut, bch::_encode_LUT_data.data());
  EXPECT_EQ(Bytes(dp.opaque, dp.opaque + sizeof dp.opaque), Bytes(sizeof dp.opaque, 0x5A));
  free_bch_encoder(&cp);
  free_gf_tables();
}

TEST(BchLibrary, TableEntryIsTheParityOfItsOneByteMessage) {
  const Bits g = LibraryGenerator();
  codeparams cp;
  initialize_BCH(&cp, nullptr);
  // Shortens the message to one byte, so the parity computed is that of the table index itself.
  cp.k = 8;
  for (unsigned i = 0; i < 256; ++i) {
    const Bytes msg{static_cast<uint8_t>(i)};
    Bytes parity(13);
    bch_compute_checks(&cp, msg.data(), parity.data());
    // Entries lie back to back, 13 bytes each: entry 255 covers bytes 3315 to 3327.
    const Bytes entry(bch::_encode_LUT_data.begin() + 13 * i, bch::_encode_LUT_data.begin() + 13 * i + 13);
    EXPECT_EQ(parity, entry) << i;
    Bits bits;
    AppendByte(bits, msg[0], true);
    const Bits rem = BitSerialRemainder(bits, g);
    Bytes expected(13, 0);
    for (unsigned k = 0; k < 104; ++k) expected[(103 - k) / 8] |= static_cast<uint8_t>(rem[k] << (k % 8));
    // Ties the entry to the independent division too; the comparison above alone would pass if
    // table and function shared an error.
    EXPECT_EQ(entry, expected) << i;
  }
}

TEST(BchLibrary, KnowsOnlyItsOwnField) {
  for (int m : {12, 13, 14}) {
    // Degree 13 is the only one of the three that is accepted; its neighbours on both sides give
    // -1.
    const int expected = m == 13 ? 0 : -1;
    EXPECT_EQ(make_gf_tables(m), expected) << m;
    EXPECT_EQ(make_gf_explicit(m), expected) << m;
    EXPECT_EQ(build_gf(m), expected) << m;
  }
}

TEST(BchLibrary, FieldArithmeticWrapsItsExponents) {
  // α^i by repeated multiplication by x.
  std::vector<uint32_t> power(8191);
  power[0] = 1;
  for (unsigned i = 1; i < 8191; ++i) {
    uint32_t a = power[i - 1] << 1;
    // A product that reaches x^13 is reduced by the field polynomial, which brings it back below
    // 0x2000.
    if (a & 0x2000u) a ^= 0x201Bu;
    power[i] = a;
  }
  // The shift binds tighter than the exclusive or. One more step after the last entry returns to
  // 1, which is why exponents may be taken modulo 8191.
  EXPECT_EQ(power[8190] << 1 ^ 0x201Bu, 1u);  // α^8191 = 1

  // Chosen around the wrap on both sides of zero, with some values several cycles away.
  const int32_t exponents[] = {0, 1, 12, 13, 4095, 8190, 8191, 8192, 20000, -1, -8191, -8192, -100000};
  for (int32_t i : exponents) {
    // The remainder of a negative number is negative in C++, so 8191 is added and the remainder
    // taken again: -8192 gives -1 and then 8190.
    const uint32_t expected = power[static_cast<uint32_t>(((i % 8191) + 8191) % 8191)];
    EXPECT_EQ(alphapower_explicit(i), expected) << i;
    // Raising α^3 to i multiplies the exponents, so i = -1 must give α^8188.
    EXPECT_EQ(gfpow_explicit(power[3], i), power[static_cast<uint32_t>((((3ll * i) % 8191) + 8191) % 8191)]) << i;
  }
  ecctest::RandomBytes random(0x201B);
  for (int round = 0; round < 200; ++round) {
    const uint32_t i = random.Below(8191), j = random.Below(8191);
    EXPECT_EQ(gfmul_explicit(power[i], power[j]), power[(i + j) % 8191]);
    // Zero is no power of α, so the product with it needs its own check.
    EXPECT_EQ(gfmul_explicit(power[i], 0), 0u);
  }
  // The exponent 8191 counts as 0, so even a zero base gives 1, while an exponent that does not
  // reduce to 0 gives 0.
  EXPECT_EQ(gfpow_explicit(0, 8191), 1u);
  EXPECT_EQ(gfpow_explicit(0, 5), 0u);
}

// Bit b of a big-endian string of n bytes (b = 0 the most significant).
Bytes ShiftByBits(const Bytes& src, uint32_t shift) {
  // Output bit b comes from source bit b + shift, and the bits vacated at the end stay zero:
  // {0x01, 0x80} shifted by 1 gives {0x03, 0x00}. A shift of the full length or more leaves all
  // zeros.
  Bytes out(src.size(), 0);
  const size_t n = 8 * src.size();
  for (size_t b = 0; b + shift < n; ++b)
    if (ecctest::BitMsbFirst(src, b + shift)) out[b / 8] |= static_cast<uint8_t>(0x80u >> (b % 8));
  return out;
}

TEST(BchLibrary, BitStringsTouchTheirBytesOnly) {
  ecctest::RandomBytes random(0x13);
  const Bytes a = random.Next(2), b = random.Next(2);
  Bytes out(2);
  xor_chunks_n(a.data(), b.data(), out.data(), 13);
  // Thirteen bits take up two bytes, and both are combined whole, including the three bits past
  // the thirteenth.
  EXPECT_EQ(out, (Bytes{static_cast<uint8_t>(a[0] ^ b[0]), static_cast<uint8_t>(a[1] ^ b[1])}));

  const Bytes src = random.Next(13);
  // Covers no shift, shifts within a byte, whole bytes, a mix of both, and lengths at and beyond
  // the 104 bits of the string.
  for (uint32_t shift : {0u, 1u, 3u, 7u, 8u, 11u, 20u, 103u, 104u, 200u}) {
    SCOPED_TRACE(shift);
    const Bytes expected = ShiftByBits(src, shift);
    Bytes dst(13);
    shift_chunkarray_left(src.data(), shift, dst.data(), 104);
    EXPECT_EQ(dst, expected);
    shift_chunkarray_left_limited(src.data(), shift, dst.data(), 104);
    EXPECT_EQ(dst, expected);
    // Source and destination are the same buffer here, so this holds only if no byte is
    // overwritten before it has been read.
    Bytes inPlace = src;
    shift_chunkarray_left(inPlace.data(), shift, inPlace.data(), 104);
    EXPECT_EQ(inPlace, expected);
  }
  EXPECT_EQ(ShiftByBits(src, 0), src);
}

}  // namespace
