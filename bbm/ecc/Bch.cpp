#include "ecc/Bch.h"

#include <array>

namespace {

// What a message byte becomes before it enters MSB first: bit reversal makes an LSB-first
// byte MSB-first; a complemented message inverts every bit.
constexpr std::array<uint8_t, 256> MakeByteMap(bool reverse, bool complement) {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned b = v;
    if (reverse) {
      b = 0;
      for (unsigned i = 0; i < 8; ++i) b |= (v >> i & 1u) << (7 - i);
    }
    t[v] = static_cast<uint8_t>(complement ? ~b : b);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kByteMaps[2][2] = {
    {MakeByteMap(false, false), MakeByteMap(false, true)},
    {MakeByteMap(true, false), MakeByteMap(true, true)},
};

template <unsigned W, class Next>
void DivideWords(uint64_t* reg, const uint64_t (*table)[4], uint32_t count, Next next) {
  uint64_t r[W];
  for (unsigned w = 0; w < W; ++w) r[w] = reg[w];
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t* e = table[static_cast<uint8_t>(r[0] >> 56) ^ next(i)];
    for (unsigned w = 0; w + 1 < W; ++w) r[w] = (r[w] << 8 | r[w + 1] >> 56) ^ e[w];
    r[W - 1] = r[W - 1] << 8 ^ e[W - 1];
  }
  for (unsigned w = 0; w < W; ++w) reg[w] = r[w];
}

}  // namespace

BCHEncoder::Remainder::Remainder(const BCHEncoder& code, BIT_ORDER_E order, bool complement)
    : m_code(code), m_map(kByteMaps[order == LSB_FIRST][complement].data()) {}

template <class Next>
void BCHEncoder::Remainder::Divide(uint32_t count, Next next) {
  // The register spans only the words r needs, so that a short code pays for one word.
  switch (m_code.m_words) {
    case 1: DivideWords<1>(m_reg, m_code.m_table, count, next); break;
    case 2: DivideWords<2>(m_reg, m_code.m_table, count, next); break;
    case 3: DivideWords<3>(m_reg, m_code.m_table, count, next); break;
    default: DivideWords<4>(m_reg, m_code.m_table, count, next); break;
  }
}

void BCHEncoder::Remainder::Feed(const uint8_t* bytes, uint32_t count) {
  const uint8_t* map = m_map;
  Divide(count, [=](uint32_t i) { return map[bytes[i]]; });
}

void BCHEncoder::Remainder::FeedPairSwapped(const uint8_t* bytes, uint32_t count) {
  const uint8_t* map = m_map;
  Divide(count & ~1u, [=](uint32_t i) { return map[bytes[i ^ 1u]]; });
  if (count & 1u) Feed(bytes + count - 1, 1);
}

void BCHEncoder::Remainder::FeedReversed(const uint8_t* bytes, uint32_t count) {
  const uint8_t* map = m_map;
  const uint8_t* last = bytes + count - 1;
  Divide(count, [=](uint32_t i) { return map[*(last - i)]; });
}

uint32_t BCHEncoder::Remainder::Coefficient(unsigned k) const {
  if (k >= m_code.m_r) return 0;
  const unsigned b = 256 - m_code.m_r + k;
  return static_cast<uint32_t>(m_reg[3 - b / 64] >> (b % 64)) & 1u;
}

void BCHEncoder::Remainder::Pack(uint8_t* out, uint32_t count, PACKING_E packing, uint32_t flags) const {
  for (uint32_t j = 0; j < count; ++j) {
    uint64_t v = 0;
    if (packing == PACK_MSB_FIRST) {
      if (j < 32) v = m_reg[j / 8] >> (56 - 8 * (j % 8));
    } else {
      // Bits 8j .. 8j+7 of the remainder sit at bits b .. b+7 of the 256-bit register.
      const uint32_t b = 256 - m_code.m_r + 8 * j;
      if (b < 256) {
        const unsigned word = 3 - b / 64, shift = b % 64;
        v = m_reg[word] >> shift;
        if (shift > 56 && word > 0) v |= m_reg[word - 1] << (64 - shift);
      }
    }
    out[j] = static_cast<uint8_t>(flags & PACK_COMPLEMENT ? ~v : v);
  }
  if (flags & PACK_LE16)
    for (uint32_t j = 0; j + 1 < count; j += 2) {
      const uint8_t t = out[j];
      out[j] = out[j + 1];
      out[j + 1] = t;
    }
}

constexpr BCHEncoder BCH_M13_T8(13, 0x201B, 8);
static_assert(BCH_M13_T8.Valid() && BCH_M13_T8.ParityBits() == 104);

void BCH_KRVS_ParityGet(const uint8_t* sector, uint8_t* parity) {
  BCHEncoder::Remainder rem(BCH_M13_T8);
  rem.Feed(sector, 512);
  rem.Pack(parity, 13, BCHEncoder::PACK_MSB_FIRST);
}

void BCH_SPWT_ParityGet(const uint8_t* message, uint8_t* parity) {
  BCHEncoder::Remainder rem(BCH_M13_T8, BCHEncoder::LSB_FIRST);
  rem.FeedPairSwapped(message, 512);
  rem.FeedReversed(message + 512, 3);
  rem.Pack(parity, 13, BCHEncoder::PACK_REFLECTED);
}

// ---- The library

namespace bch {

constexpr uint8_t _bgenpoly_data[13] = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13,
                                        0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};

namespace {
constexpr std::array<uint8_t, 256 * 13> MakeEncodeLut() {
  std::array<uint8_t, 256 * 13> t{};
  for (unsigned f = 0; f < 256; ++f)
    for (unsigned j = 0; j < 13; ++j) t[13 * f + j] = BCH_M13_T8.TableByte(f, j);
  return t;
}
}  // namespace

constexpr std::array<uint8_t, 256 * 13> _encode_LUT_data = MakeEncodeLut();

namespace {
constexpr bool LutStartsWithGenerator() {
  for (unsigned j = 0; j < 13; ++j)
    if (_encode_LUT_data[13 + j] != _bgenpoly_data[j] || _encode_LUT_data[j] != 0) return false;
  return true;
}
static_assert(LutStartsWithGenerator(), "the derived generator must be the library's");
}  // namespace

}  // namespace bch

namespace {
constexpr uint32_t kLibField = 13;
constexpr uint32_t kLibPoly = 0x201B;
constexpr uint32_t kLibOrder = (1u << kLibField) - 1;
constexpr uint32_t kLibT = 8;
constexpr uint32_t kLibMsgBytes = 512;

uint32_t ChunkBytes(uint32_t bits) { return (bits + 7) / 8; }
}  // namespace

int initialize_BCH(codeparams* cp, decparams*) {
  cp->m = kLibField;
  cp->nsyndromes = 2 * kLibT;
  cp->dmin = 2 * kLibT + 1;
  cp->t = kLibT;
  cp->unused1 = 1;
  cp->fieldmax = kLibOrder;
  return build_bch_encoder(cp);
}

int build_bch_encoder(codeparams* cp) {
  const uint32_t r = BCH_M13_T8.ParityBits();
  for (unsigned j = 0; j < 16; ++j) cp->genpoly[j] = j < 13 ? bch::_bgenpoly_data[j] : 0;
  cp->lutentries = 256;
  cp->lutentrybytes = 13;
  cp->lutbits = 8;
  cp->lut = bch::_encode_LUT_data.data();
  cp->k = 8 * kLibMsgBytes;
  cp->r = r;
  cp->n = cp->k + r;
  cp->msgbytes = cp->msgbytes2 = kLibMsgBytes;
  cp->paritybytes = ChunkBytes(r);
  cp->codebytes = cp->codebytes2 = kLibMsgBytes + cp->paritybytes;
  return 0;
}

void bch_compute_checks(const codeparams* cp, const uint8_t* message, uint8_t* parity) {
  BCHEncoder::Remainder rem(BCH_M13_T8);
  rem.Feed(message, cp->k / 8);
  rem.Pack(parity, 13, BCHEncoder::PACK_MSB_FIRST);
}

void free_bch_encoder(codeparams*) {}
void free_gf_tables() {}

int make_gf_tables(int m) { return m == static_cast<int>(kLibField) ? 0 : -1; }
int make_gf_explicit(int m) { return make_gf_tables(m); }
int build_gf(int m) { return make_gf_tables(m); }

namespace {
// Exponents wrap like the multiplicative group: a mathematical mod, negative ones too.
uint32_t ExponentReduce(int32_t i) {
  const int32_t r = i % static_cast<int32_t>(kLibOrder);
  return static_cast<uint32_t>(r < 0 ? r + static_cast<int32_t>(kLibOrder) : r);
}
}  // namespace

uint32_t gfmul_explicit(uint32_t a, uint32_t b) {
  return gf::Multiply(a & kLibOrder, b & kLibOrder, kLibField, kLibPoly) & kLibOrder;
}

uint32_t alphapower_explicit(int32_t i) { return gfpow_explicit(2, i); }

uint32_t gfpow_explicit(uint32_t a, int32_t i) {
  // Square and multiply over the 13 exponent bits from the top.
  const uint32_t e = ExponentReduce(i);
  uint32_t r = 1;
  for (unsigned bit = kLibField; bit-- > 0;) {
    r = gfmul_explicit(r, r);
    if (e >> bit & 1u) r = gfmul_explicit(r, a);
  }
  return r;
}

void xor_chunks_n(const uint8_t* a, const uint8_t* b, uint8_t* out, uint32_t bits) {
  for (uint32_t i = 0, n = ChunkBytes(bits); i < n; ++i) out[i] = a[i] ^ b[i];
}

void shift_chunkarray_left(const uint8_t* src, uint32_t shift, uint8_t* dst, uint32_t bits) {
  const uint32_t n = ChunkBytes(bits), bytes = shift / 8, rest = shift % 8;
  // Ascending, so that dst may be src: byte i reads only bytes i and up.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t from = i + bytes;
    const uint32_t hi = from < n ? src[from] : 0;
    const uint32_t lo = from + 1 < n ? src[from + 1] : 0;
    dst[i] = static_cast<uint8_t>(rest ? (hi << rest | lo >> (8 - rest)) : hi);
  }
}

void shift_chunkarray_left_limited(const uint8_t* src, uint32_t shift, uint8_t* dst, uint32_t bits) {
  shift_chunkarray_left(src, shift, dst, bits);
}
