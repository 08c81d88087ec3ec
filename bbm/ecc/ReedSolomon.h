// Reed-Solomon codes over GF(2^m): one division core, its members, and the field class that
// the table-page scheme keeps in its object.
//
// Every member computes the remainder of M(x)·x^n by g(x) = (x - α^f)(x - α^(f+1)) ..
// (x - α^(f+n-1)); members differ in the field, the first root f, the count n, and in how
// bytes become symbols and symbols become bytes.
#pragma once

#include <array>
#include <cstdint>

#include "ecc/GaloisField.h"

namespace rs {

// The division core. Symbols are fed highest coefficient first; the register holds the running
// remainder as 16-bit lanes of 64-bit words, the coefficient of x^(N-1) in the top lane, so that
// one symbol costs one lookup of a product table (f·g_k for every k) and a few word operations.
template <unsigned M, uint32_t Poly, unsigned FirstRoot, unsigned N>
class RSCode {
  static_assert(gf::IsPrimitive(M, Poly), "field polynomial must be primitive");
  static_assert(N >= 1 && N <= 16, "check symbols");

 public:
  static constexpr unsigned kFieldSize = 1u << M;
  static constexpr unsigned kCheckSymbols = N;

  static constexpr uint16_t Multiply(uint32_t a, uint32_t b) {
    return static_cast<uint16_t>(gf::Multiply(a, b, M, Poly));
  }
  static constexpr uint16_t Alpha(uint32_t i) {
    return static_cast<uint16_t>(gf::Power(2, i % (kFieldSize - 1), M, Poly));
  }

  // g_0 .. g_N, g_k the coefficient of x^k; g_N = 1.
  static constexpr std::array<uint16_t, N + 1> MakeGenerator() {
    std::array<uint16_t, N + 1> g{};
    g[0] = 1;
    for (unsigned i = 0; i < N; ++i) {
      const uint16_t root = Alpha(FirstRoot + i);
      for (unsigned k = i + 1; k > 0; --k) g[k] = static_cast<uint16_t>(g[k - 1] ^ Multiply(g[k], root));
      g[0] = Multiply(g[0], root);
    }
    return g;
  }
  static constexpr std::array<uint16_t, N + 1> kGenerator = MakeGenerator();

  class Remainder {
   public:
    // Feeds the next symbol; bits above m are ignored.
    void Feed(uint32_t symbol) {
      const uint32_t f = (symbol ^ static_cast<uint32_t>(m_reg[0] >> 48)) & (kFieldSize - 1);
      const std::array<uint64_t, kWords>& p = kProducts[f];
      for (unsigned w = 0; w + 1 < kWords; ++w) m_reg[w] = (m_reg[w] << 16 | m_reg[w + 1] >> 48) ^ p[w];
      m_reg[kWords - 1] = m_reg[kWords - 1] << 16 ^ p[kWords - 1];
    }
    // The coefficient of x^k of the remainder, k < N.
    uint16_t Coefficient(unsigned k) const {
      const unsigned lane = N - 1 - k;
      return static_cast<uint16_t>(m_reg[lane / 4] >> (48 - 16 * (lane % 4)));
    }

   private:
    uint64_t m_reg[(N + 3) / 4] = {};
  };

 private:
  static constexpr unsigned kWords = (N + 3) / 4;
  using Products = std::array<std::array<uint64_t, kWords>, kFieldSize>;
  static constexpr Products MakeProducts() {
    Products t{};
    for (uint32_t f = 0; f < kFieldSize; ++f) {
      for (unsigned k = 0; k < N; ++k) {
        const unsigned lane = N - 1 - k;
        t[f][lane / 4] |= uint64_t{Multiply(f, kGenerator[k])} << (48 - 16 * (lane % 4));
      }
    }
    return t;
  }
  static constexpr Products kProducts = MakeProducts();
};

}  // namespace rs

// GF(2^10) with α = x and x^10 + x^3 + 1, roots α^1 .. α^8: the table-page code.
using RS10Code = rs::RSCode<10, 0x409, 1, 8>;
// GF(2^9) with α = x and x^9 + x^4 + 1, roots α^1 .. α^8: the NFC's code of 528-byte sectors.
using NfcRSCode = rs::RSCode<9, 0x211, 1, 8>;

// A binary extension field with its antilog and log tables, up to 1024 elements.
class BinaryGaloisField {
 public:
  static constexpr uint32_t kMaxSize = 1024;
  // Default field polynomial of each degree 2..16 (index = degree; 0 and 1 unused).
  static constexpr uint32_t kDefaultPolynomial[17] = {0,     0,     0x7,   0xB,    0x13,   0x25,
                                                      0x43,  0x89,  0x11D, 0x211,  0x409,  0x805,
                                                      0x1053, 0x201B, 0x4443, 0x8003, 0x1100B};

  // GF(2^10) with its default polynomial and α = x. Antilog entry i = α^i for i = 0..1023 (so
  // entry 1023 = 1 again); log entry α^i = i for i = 1..1023 (entry 1 holds 1023), log entry 0
  // holds 1; the element list holds 0..1023.
  BinaryGaloisField();
  BinaryGaloisField(const BinaryGaloisField&) = default;
  BinaryGaloisField& operator=(const BinaryGaloisField&) = default;

  // Carry-less product of bits 0..15 of a with b (modulo 2^32), then reduced by the field
  // polynomial from the highest set bit down to the polynomial's degree.
  uint32_t Multiply(uint32_t a, uint32_t b) const;
  // α^i with i reduced into 0 .. size - 2 (negative i too).
  uint32_t AlphaFromIndex(int32_t i) const;
  // Index of the highest set bit of x; 0 for 0 and 1.
  static uint32_t Order(uint32_t x);

  uint32_t PolynomialGet() const { return m_dwPrimPoly; }
  uint32_t SizeGet() const { return m_dwFieldSize; }
  uint16_t LogGet(uint32_t v) const { return m_usLog[v % kMaxSize]; }

 private:
  uint32_t m_dwPrimPoly;
  uint32_t m_dwGenerator;
  uint32_t m_dwFieldSize;
  uint16_t m_usElement[kMaxSize];
  uint16_t m_usAntiLog[kMaxSize];
  uint16_t m_usLog[kMaxSize];
};

// The table-page code as the scheme object keeps it: its parameters and its field, built at
// construction. Encoding and checking use the process-wide tables of RS10Code, whose generator
// equals the one built here.
class RS10ECC {
 public:
  static constexpr uint32_t kSectorBytes = 512;
  static constexpr uint32_t kCheckBytes = 10;

  // Builds the field, then g(x) = (x + α)(x + α^2) .. (x + α^8) from it.
  RS10ECC();

  // Reads sector[0..511] (byte k is the coefficient of x^(519-k)); writes check[0..9]: the
  // remainder s_0..s_7 (s_k the coefficient of x^k) as an 80-bit string, s_0 in bits 0-9, bit 0
  // of the string in bit 0 of check[0]. Nothing is inverted.
  static void Encode(const uint8_t* sector, uint8_t* check);
  // Reads sector[0..511] and check[0..9]; true when check holds exactly what Encode gives.
  static bool Check(const uint8_t* sector, const uint8_t* check);

  uint32_t m_dwCodeLength = 520;
  uint32_t m_dwMsgLength = 512;
  uint32_t m_dwT = 4;
  uint32_t m_dwGenPoly[9] = {};  // g_0 .. g_8
  BinaryGaloisField m_Field;
};

// The NFC's Reed-Solomon code of a 528-byte sector. Reads data[0..518] (the 512 data bytes,
// then spare bytes 0-6); writes code[0..8], the bytes that belong at sector bytes 519..527.
// The bytes are complemented and read LSB first as 462 nine-bit symbols; the remainder q7..q0
// is packed by calc_spare. An erased sector (all 0xFF) gives nine 0xFF bytes.
void NfcRSECC(const uint8_t* data, uint8_t* code);

// Reads data[0..518]; writes spare[7..15] only, leaving spare[0..6]; answers 0. In a 528-byte
// sector spare is data + 512.
int calc_ecc(const uint8_t* data, uint8_t* spare);

// Reads q[0..7], q[k] the coefficient of x^k of the remainder (9 bits each); writes out[0..8]:
// q7, q6, .. q0, each LSB first, as a 72-bit stream whose first bit is bit 0 of out[0], every
// byte complemented.
void calc_spare(const uint16_t* q, uint8_t* out);

// GF(2^9) of x^9 + x^4 + 1: dec2gf[i] = α^i for i = 0..510, dec2gf[511] = 1; gf2dec[v] = log v
// for v = 2..511, gf2dec[1] = 511, gf2dec[0] = 0.
extern const std::array<uint32_t, 512> dec2gf;
extern const std::array<uint32_t, 512> gf2dec;
