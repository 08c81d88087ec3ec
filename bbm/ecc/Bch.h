// Systematic binary BCH codes: the parity is the remainder of D(x)·x^r by the generator g(x),
// the first message bit entered being the highest coefficient of D(x). Members differ in the
// field, t, the message bytes and the order in which they enter, the bit order within a byte,
// and the packing of the r parity bits into bytes; each member is a constant BCHEncoder plus
// those conventions.
#pragma once

#include <array>
#include <cstdint>

#include "ecc/GaloisField.h"

// A polynomial over GF(2) of degree below 256: bit k % 64 of w[k / 64] is the coefficient of x^k.
struct BchPolynomial {
  uint64_t w[4] = {};

  constexpr bool Coefficient(unsigned k) const { return k < 256 && (w[k / 64] >> (k % 64) & 1u); }
  constexpr void Flip(unsigned k) { w[k / 64] ^= uint64_t{1} << (k % 64); }
  // -1 for the zero polynomial.
  constexpr int Degree() const {
    for (int k = 255; k >= 0; --k)
      if (Coefficient(static_cast<unsigned>(k))) return k;
    return -1;
  }
  constexpr unsigned Weight() const {
    unsigned n = 0;
    for (unsigned k = 0; k < 256; ++k) n += Coefficient(k);
    return n;
  }
};

class BCHEncoder {
 public:
  static constexpr unsigned kMaxFieldDegree = 15;
  static constexpr unsigned kMaxParityBits = 240;

  enum BIT_ORDER_E : uint8_t {
    MSB_FIRST,  // bit 7 of each byte enters first
    LSB_FIRST,  // bit 0 first
  };
  enum PACKING_E : uint8_t {
    PACK_MSB_FIRST,  // bit 7 of byte 0 holds x^(r-1), then downwards; padding zeros at the end
    PACK_REFLECTED,  // bit k of byte j holds x^(8j + k); coefficients from x^r up are zero
  };
  enum PACK_FLAGS_E : uint8_t {
    PACK_COMPLEMENT = 1,  // every output byte inverted, padding included
    PACK_LE16 = 2,        // the bytes of each pair exchanged: 16-bit words stored little-endian
  };

  // Narrow-sense code: g(x) is the product of the distinct minimal polynomials of α^1 .. α^2t,
  // α a root of poly, which must be primitive of degree m (2..15). Not Valid() otherwise, or
  // when r falls outside 8..240.
  constexpr BCHEncoder(unsigned m, uint32_t poly, unsigned t) {
    BchPolynomial g;
    if (DeriveGenerator(m, poly, t, g)) Build(g);
  }
  // A given generator; its degree is r (8..240).
  explicit constexpr BCHEncoder(const BchPolynomial& generator) { Build(generator); }

  constexpr bool Valid() const { return m_valid; }
  constexpr unsigned ParityBits() const { return m_r; }
  constexpr const BchPolynomial& Generator() const { return m_gen; }
  // Byte j (0..⌈r/8⌉-1) of (f(x)·x^r mod g(x)), MSB-first packed: the remainder of the single
  // message byte f entered MSB first.
  constexpr uint8_t TableByte(unsigned f, unsigned j) const {
    return static_cast<uint8_t>(m_table[f & 0xFFu][j / 8 % 4] >> (56 - 8 * (j % 8)));
  }

  // The running remainder of one message. The message may arrive in several spans; a span's
  // byte order is chosen by the Feed call, the bit order and an optional complement of the
  // message bits at construction. The caller's bytes are never written.
  class Remainder {
   public:
    explicit Remainder(const BCHEncoder& code, BIT_ORDER_E order = MSB_FIRST, bool complement = false);

    // Reads bytes[0..count-1], in that order.
    void Feed(const uint8_t* bytes, uint32_t count);
    // Reads bytes[0..count-1] in pairs, the second of each pair first (bytes[1], bytes[0],
    // bytes[3], ..); an odd last byte enters on its own.
    void FeedPairSwapped(const uint8_t* bytes, uint32_t count);
    // Reads bytes[0..count-1], the last first.
    void FeedReversed(const uint8_t* bytes, uint32_t count);

    // The coefficient of x^k of the remainder, 0 or 1; 0 for k >= r.
    uint32_t Coefficient(unsigned k) const;
    // Writes out[0..count-1].
    void Pack(uint8_t* out, uint32_t count, PACKING_E packing, uint32_t flags = 0) const;

   private:
    template <class Next>
    void Divide(uint32_t count, Next next);

    const BCHEncoder& m_code;
    const uint8_t* m_map;  // what a message byte becomes before it enters MSB first
    uint64_t m_reg[4] = {};  // left-aligned: x^(r-1) in bit 63 of m_reg[0]
  };

 private:
  static constexpr bool DeriveGenerator(unsigned m, uint32_t poly, unsigned t, BchPolynomial& g) {
    if (m > kMaxFieldDegree || !gf::IsPrimitive(m, poly) || t == 0) return false;
    const uint32_t n = (1u << m) - 1;
    if (2 * t >= n) return false;
    g = BchPolynomial{};
    g.Flip(0);
    int degree = 0;
    for (uint32_t i = 1; i <= 2 * t; ++i) {
      // The cyclotomic coset of i: its minimal polynomial was taken already when the coset has
      // a smaller member (which is then below 2t too).
      bool first = true;
      uint32_t c = i;
      do {
        if (c < i) first = false;
        c = 2 * c % n;
      } while (c != i);
      if (!first) continue;
      // Minimal polynomial: the product of (x + α^c) over the coset; its coefficients are 0 or 1.
      uint32_t mp[kMaxFieldDegree + 1] = {1};
      unsigned mdeg = 0;
      c = i;
      do {
        const uint32_t root = gf::Power(2, c, m, poly);
        ++mdeg;
        for (unsigned k = mdeg; k > 0; --k) mp[k] = mp[k - 1] ^ gf::Multiply(mp[k], root, m, poly);
        mp[0] = gf::Multiply(mp[0], root, m, poly);
        c = 2 * c % n;
      } while (c != i);
      if (degree + static_cast<int>(mdeg) > 255) return false;
      BchPolynomial product;
      for (unsigned k = 0; k <= mdeg; ++k) {
        if (mp[k] > 1) return false;
        if (mp[k]) product = Add(product, Shift(g, k));
      }
      g = product;
      degree += static_cast<int>(mdeg);
    }
    return true;
  }
  static constexpr BchPolynomial Shift(const BchPolynomial& p, unsigned k) {
    BchPolynomial s;
    for (unsigned i = 0; i + k < 256; ++i)
      if (p.Coefficient(i)) s.Flip(i + k);
    return s;
  }
  static constexpr BchPolynomial Add(const BchPolynomial& a, const BchPolynomial& b) {
    BchPolynomial s;
    for (unsigned i = 0; i < 4; ++i) s.w[i] = a.w[i] ^ b.w[i];
    return s;
  }

  constexpr void Build(const BchPolynomial& g) {
    const int r = g.Degree();
    if (r < 8 || r > static_cast<int>(kMaxParityBits)) return;
    m_gen = g;
    m_r = static_cast<unsigned>(r);
    m_words = (m_r + 63) / 64;
    // g(x) - x^r, left-aligned in four words, most significant word first.
    uint64_t low[4] = {};
    for (unsigned k = 0; k < m_r; ++k) {
      const unsigned b = 256 - m_r + k;
      if (g.Coefficient(k)) low[3 - b / 64] |= uint64_t{1} << (b % 64);
    }
    for (unsigned f = 0; f < 256; ++f) {
      uint64_t reg[4] = {};
      for (unsigned bit = 8; bit-- > 0;) {
        const bool feedback = ((f >> bit) & 1u) != (reg[0] >> 63);
        for (unsigned w = 0; w < 3; ++w) reg[w] = reg[w] << 1 | reg[w + 1] >> 63;
        reg[3] <<= 1;
        if (feedback)
          for (unsigned w = 0; w < 4; ++w) reg[w] ^= low[w];
      }
      for (unsigned w = 0; w < 4; ++w) m_table[f][w] = reg[w];
    }
    m_valid = true;
  }

  BchPolynomial m_gen{};
  unsigned m_r = 0;
  unsigned m_words = 1;  // 64-bit words the remainder spans
  bool m_valid = false;
  uint64_t m_table[256][4] = {};  // f(x)·x^r mod g(x) per byte f, aligned as the register
};

// m = 13, x^13 + x^4 + x^3 + x + 1, t = 8: r = 104.
extern const BCHEncoder BCH_M13_T8;

// Reads sector[0..511]: bytes as stored, MSB first. Writes parity[0..12], MSB-first packed.
void BCH_KRVS_ParityGet(const uint8_t* sector, uint8_t* parity);
// Reads message[0..514] (a sector, then three spare bytes): the pairs of the first 512 bytes
// exchanged, the last three in reverse order, LSB first. Writes parity[0..12], reflected.
void BCH_SPWT_ParityGet(const uint8_t* message, uint8_t* parity);

// ---- The table-driven library over the same code (m = 13, t = 8, 512-byte messages).

// The library's parameter record: 22 words.
struct codeparams {
  uint32_t m;              // field degree
  uint32_t nsyndromes;     // 2t
  uint32_t r;              // parity bits
  uint32_t dmin;           // 2t + 1; not read
  uint32_t t;
  uint32_t k;              // message bits
  uint32_t n;              // code bits, k + r
  uint32_t unused1;        // holds 1; not read
  uint32_t codebytes;
  uint32_t msgbytes;
  uint32_t paritybytes;    // ⌈r/8⌉
  uint32_t codebytes2;
  uint32_t msgbytes2;
  uint8_t genpoly[16];     // the 13 bytes of _bgenpoly_data, then 3 zero bytes
  uint32_t lutentries;     // 256
  uint32_t lutentrybytes;  // 13
  uint32_t lutbits;        // message bits per table step, 8
  const uint8_t* lut;      // _encode_LUT_data
  uint32_t fieldmax;       // 2^m - 1
};

static_assert(sizeof(void*) != 4 || sizeof(codeparams) == 22 * 4, "22 words on the target");

// The decoder's record; no decoder exists, so its content is never touched.
struct decparams {
  uint8_t opaque[488];
};

namespace bch {
// g(x) - x^104, coefficients highest first, eight to a byte.
extern const uint8_t _bgenpoly_data[13];
// Entry i (13 bytes at 13·i): the MSB-first packed remainder of the one-byte message i.
extern const std::array<uint8_t, 256 * 13> _encode_LUT_data;
}  // namespace bch

// Fills every word of *cp as above; leaves *dp alone. Answers 0.
int initialize_BCH(codeparams* cp, decparams* dp);
// Sets the generator bytes, the table words and pointer, k, n, r and the byte counts; leaves
// m, 2t, t, the two unread words and 2^m - 1. Answers 0.
int build_bch_encoder(codeparams* cp);
// Reads message[0..cp->k/8 - 1], MSB first; writes parity[0..12], MSB-first packed.
void bch_compute_checks(const codeparams* cp, const uint8_t* message, uint8_t* parity);
// Nothing to free: the tables are constants.
void free_bch_encoder(codeparams* cp);
void free_gf_tables();
// 0 for m = 13, -1 for any other m; no table is built (the field arithmetic is direct).
int make_gf_tables(int m);
int make_gf_explicit(int m);
int build_gf(int m);

// GF(2^13) of x^13 + x^4 + x^3 + x + 1. The product, masked to 13 bits.
uint32_t gfmul_explicit(uint32_t a, uint32_t b);
// α^i, i reduced into 0..8190 first (negative i too).
uint32_t alphapower_explicit(int32_t i);
// a^i, i reduced the same way: 1 when i is a multiple of 8191.
uint32_t gfpow_explicit(uint32_t a, int32_t i);

// Bit strings of `bits` bits held in ⌈bits/8⌉ bytes, big-endian (byte 0 most significant).
// out = a XOR b: reads a and b, writes out, ⌈bits/8⌉ bytes each.
void xor_chunks_n(const uint8_t* a, const uint8_t* b, uint8_t* out, uint32_t bits);
// dst = src shifted left by shift bits within ⌈bits/8⌉ bytes: bits leaving byte 0 are lost,
// zeros enter at the end. dst may be src.
void shift_chunkarray_left(const uint8_t* src, uint32_t shift, uint8_t* dst, uint32_t bits);
// The same; callers use it for shifts below 8, larger ones give the same result.
void shift_chunkarray_left_limited(const uint8_t* src, uint32_t shift, uint8_t* dst, uint32_t bits);
