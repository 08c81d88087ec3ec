// Fixed inputs and the bytes every build must give for them.
#include <gtest/gtest.h>

#include <functional>

#include "ByteOrder.h"
#include "EccTestSupport.h"
#include "ecc/Bch.h"
#include "ecc/Hamming.h"
#include "ecc/ReedSolomon.h"

namespace {

using ecctest::Bytes;
using ecctest::Filled;
using ecctest::Hex;

// EccGen3 leaves its result in the shared array ecc_gen, which make_ecc_512 fills too, so the
// three bytes are copied out before another call can replace them.
Bytes Ecc3(const Bytes& in, bool invert) {
  EccGen3(in.data(), invert);
  return Bytes(ecc_gen, ecc_gen + 3);
}
Bytes Ecc512(const Bytes& in) {
  make_ecc_512(in.data());
  return Bytes(ecc_gen, ecc_gen + 3);
}
// High byte first, so a row's text reads like the number itself: 0x204 becomes "00 00 02 04".
Bytes Word(uint32_t v) {
  Bytes b(4);
  StoreBE32(b.data(), v);
  return b;
}
// With the code as a template argument, each instance is a plain function from Bytes to Bytes that
// fits Row::code. No length reaches Code, so the row must supply as many bytes as it reads, and N
// must be its exact output size.
template <void (*Code)(const uint8_t*, uint8_t*), size_t N>
Bytes Out(const Bytes& in) {
  Bytes out(N);
  Code(in.data(), out.data());
  return out;
}
// The parameters are built anew on each call, and initialize_BCH must run before
// bch_compute_checks uses cp. The erased sector must give the same 13 bytes here as in the
// BCH_KRVS_ParityGet row, which ties the two implementations together.
Bytes Library(const Bytes& in) {
  codeparams cp;
  decparams dp;
  initialize_BCH(&cp, &dp);
  Bytes out(13);
  bch_compute_checks(&cp, in.data(), out.data());
  return out;
}

// std::function lets plain functions and capturing lambdas share one table. Rows that test a
// constant or a table ignore the input they are handed.
struct Row {
  const char* what;
  Bytes input;
  std::function<Bytes(const Bytes&)> code;
  const char* expected;
};

const Bytes kNone;
const Bytes kZero512 = Filled(512, 0x00);
// Index 300 is 100101100 in binary and the set bit is number 3, so exactly one parity of each LP
// and CP pair becomes 1. Index bits 0 to 3 are 0, 0, 1, 1, which sets LP0, LP2, LP5 and LP7: 0xA5,
// the first byte of EccGen3.
const Bytes kByte300 = Filled(512, 0x00, 300, {0x08});
const Bytes kBit0 = Filled(512, 0x00, 0, {0x01});
const Bytes kFf512 = Filled(512, 0xFF);

TEST(EccKnownAnswers, EveryCodeGivesItsBytes) {
  const auto ecc3 = [](const Bytes& in) { return Ecc3(in, false); };
  const auto ecc3inv = [](const Bytes& in) { return Ecc3(in, true); };
  const auto ecc512byte = [](const Bytes& in) { return Word(make_ecc_512byte(in.data())); };
  const auto ecc3byte = [](const Bytes& in) { return Word(make_ecc_3byte(in.data())); };
  const BinaryGaloisField field;
  // The index is captured by value because the parameter is gone once alpha returns. The field is
  // captured by reference, so it must outlive the rows, which it does by being declared before
  // them.
  const auto alpha = [&field](int32_t i) { return [&field, i](const Bytes&) { return Word(field.AlphaFromIndex(i)); }; };
  const auto order = [](uint32_t x) { return [x](const Bytes&) { return Word(BinaryGaloisField::Order(x)); }; };

  // Erased and zero sectors agree in the Hamming rows because each parity covers an even number of
  // bits. In the F3 row, bits 2 and 3 of byte 1 are cleared: their index flips cancel, and only
  // the pair for bit 0 of the bit position changes, turning FF into FC. AlphaFromIndex(-1) wraps
  // to exponent 1022: 0x204 doubled is 0x408, which reduces by 0x409 to 1.
  const Row rows[] = {
      {"EccGen3 of zeros", kZero512, ecc3, "00 00 00"},
      {"EccGen3 inverted, zeros", kZero512, ecc3inv, "FF FF FF"},
      {"EccGen3 inverted, erased", kFf512, ecc3inv, "FF FF FF"},
      {"make_ecc_512 of zeros", kZero512, Ecc512, "00 00 00"},
      {"EccGen3, byte 300 = 08", kByte300, ecc3, "A5 59 6A"},
      {"make_ecc_512, byte 300 = 08", kByte300, Ecc512, "AA 59 6A"},
      {"EccGen3, bit 0 of byte 0", kBit0, ecc3, "55 55 55"},
      {"EccGen3 inverted, bit 0 of byte 0", kBit0, ecc3inv, "AA AA AA"},
      {"make_ecc_512, bit 0 of byte 0", kBit0, Ecc512, "5A 55 55"},

      {"make_ecc_512byte of zeros", kZero512, ecc512byte, "00 FF FF FF"},
      {"make_ecc_512byte, erased", kFf512, ecc512byte, "00 FF FF FF"},
      {"make_ecc_512byte, bit 0 of byte 0", kBit0, ecc512byte, "00 AA AA AA"},
      {"make_ecc_512byte, bit 7 of byte 511", Filled(512, 0x00, 511, {0x80}), ecc512byte, "00 55 55 55"},
      {"make_ecc_512byte, erased but byte 1 = F3", Filled(512, 0xFF, 1, {0xF3}), ecc512byte, "00 FC FF FF"},
      {"make_ecc_3byte of zeros", Filled(3, 0x00), ecc3byte, "00 00 03 FF"},
      {"make_ecc_3byte, erased", Filled(3, 0xFF), ecc3byte, "00 00 03 FF"},
      {"make_ecc_3byte of Bbt", Hex("42 62 74"), ecc3byte, "00 00 01 AA"},
      {"make_ecc_3byte of 1tb", Hex("31 74 62"), ecc3byte, "00 00 03 0C"},

      {"NfcRSECC, erased", Filled(519, 0xFF), Out<NfcRSECC, 9>, "FF FF FF FF FF FF FF FF FF"},
      {"NfcRSECC of zeros", Filled(519, 0x00), Out<NfcRSECC, 9>, "0F BD B0 78 C0 40 41 B5 28"},
      {"NfcRSECC, Bbt0 descriptor", Filled(519, 0xFF, 512, Hex("42 62 74 30 01 FF FF")), Out<NfcRSECC, 9>,
       "C8 7C A1 AC F5 D9 62 B7 EB"},
      {"NfcRSECC, 1tbB descriptor", Filled(519, 0xFF, 512, Hex("31 74 62 42 01 FF FF")), Out<NfcRSECC, 9>,
       "C8 2B 8B C6 30 9A EB 9B 35"},

      {"BCH KRVS, erased", kFf512, Out<BCH_KRVS_ParityGet, 13>, "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"},
      {"BCH KRVS, byte 0 = 01", kBit0, Out<BCH_KRVS_ParityGet, 13>, "81 49 43 8C E4 9E C5 D7 D3 D6 CD FC D3"},
      {"BCH SPWT, erased", Filled(515, 0xFF), Out<BCH_SPWT_ParityGet, 13>, "C5 27 B4 B1 FF F9 D5 AA 7B F6 F9 83 43"},
      {"BCH KRVS of zeros", kZero512, Out<BCH_KRVS_ParityGet, 13>, "00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"BCH SPWT of zeros", Filled(515, 0x00), Out<BCH_SPWT_ParityGet, 13>, "00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"BCH library of zeros", kZero512, Library, "00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"BCH library, erased", kFf512, Library, "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"},
      {"BCH generator", kNone, [](const Bytes&) { return Bytes(bch::_bgenpoly_data, bch::_bgenpoly_data + 13); },
       "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23"},
      {"BCH table entry 1", kNone,
       [](const Bytes&) { return Bytes(bch::_encode_LUT_data.begin() + 13, bch::_encode_LUT_data.begin() + 26); },
       "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23"},

      {"RS10ECC of zeros", kZero512, Out<RS10ECC::Encode, 10>, "00 00 00 00 00 00 00 00 00 00"},
      {"RS10ECC, erased", kFf512, Out<RS10ECC::Encode, 10>, "3F 27 56 F5 29 D8 61 D9 9D 14"},
      {"AlphaFromIndex(0)", kNone, alpha(0), "00 00 00 01"},
      {"AlphaFromIndex(1023)", kNone, alpha(1023), "00 00 00 01"},
      {"AlphaFromIndex(10)", kNone, alpha(10), "00 00 00 09"},
      {"AlphaFromIndex(-1)", kNone, alpha(-1), "00 00 02 04"},
      {"Order(0x409)", kNone, order(0x409), "00 00 00 0A"},
      {"Order(1)", kNone, order(1), "00 00 00 00"},
      {"Order(0)", kNone, order(0), "00 00 00 00"},
      {"Order(bit 31)", kNone, order(0x80000000u), "00 00 00 1F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The comparison is on text, so expected strings need upper-case digits and single spaces, and
    // a mismatch prints readable bytes. EXPECT rather than ASSERT lets the remaining rows run.
    EXPECT_EQ(ecctest::ToHex(row.code(row.input)), row.expected);
  }
}

}  // namespace
