/*
 * Computes the check bytes of two Reed-Solomon codes by feeding symbols to a Remainder and packing
 * its eight coefficients into bytes. RS10ECC takes each byte as one symbol and inverts nothing;
 * NfcRSECC cuts the complemented bytes into 9-bit symbols, and calc_spare complements the packed
 * result. Errors are not corrected here: RS10ECC::Check encodes again and compares.
 */
#include "ecc/ReedSolomon.h"

// ---- BinaryGaloisField

BinaryGaloisField::BinaryGaloisField()
    : m_dwPrimPoly(kDefaultPolynomial[10]), m_dwGenerator(2), m_dwFieldSize(kMaxSize) {
  m_usAntiLog[0] = 1;
  // x generates every nonzero element, so log entries 1 to 1023 are each written once. The last
  // step wraps to α^1023 = 1, hence log entry 1 is 1023 and not 0.
  for (uint32_t i = 1; i < m_dwFieldSize; ++i) {
    m_usAntiLog[i] = static_cast<uint16_t>(Multiply(m_usAntiLog[i - 1], m_dwGenerator));
    m_usLog[m_usAntiLog[i]] = static_cast<uint16_t>(i);
  }
  m_usLog[0] = 1;
  for (uint32_t k = 0; k < m_dwFieldSize; ++k) m_usElement[k] = static_cast<uint16_t>(k);
}

uint32_t BinaryGaloisField::Multiply(uint32_t a, uint32_t b) const {
  uint32_t p = 0;
  for (unsigned i = 0; i < 16; ++i)
    if (a >> i & 1u) p ^= b << i;
  const uint32_t degree = Order(m_dwPrimPoly);
  // Clears set bits from the top down: 512·2 gives 0x400, and XOR with 0x409 leaves 9, that is
  // α^10 = α^3 + 1.
  for (uint32_t bit = Order(p); bit >= degree && p > 1; --bit)
    if (p >> bit & 1u) p ^= m_dwPrimPoly << (bit - degree);
  return p;
}

uint32_t BinaryGaloisField::AlphaFromIndex(int32_t i) const {
  const int32_t period = static_cast<int32_t>(m_dwFieldSize - 1);
  int32_t r = i % period;
  // The remainder takes the sign of i, so -1 has to be moved up to 1022, the exponent of the
  // inverse of α.
  if (r < 0) r += period;
  return m_usAntiLog[r];
}

uint32_t BinaryGaloisField::Order(uint32_t x) {
  uint32_t order = 0;
  while (x >>= 1) ++order;
  return order;
}

// ---- RS10ECC

RS10ECC::RS10ECC() {
  // g = 1, then times (x + α^i) for i = 1..8: the new leading coefficient is 1, each inner one
  // g_(n-1) + α^i·g_n, the constant term α^(1 + .. + i).
  m_dwGenPoly[0] = 1;
  for (uint32_t i = 1; i <= 8; ++i) {
    const uint32_t root = m_Field.AlphaFromIndex(static_cast<int32_t>(i));
    m_dwGenPoly[i] = 1;
    // Runs downward so that g_(n-1) still holds the previous round's value. For i = 2, x + 2
    // becomes x^2 + 6x + 8, from 2 ^ 4·1 = 6 and α^3 = 8.
    for (uint32_t n = i - 1; n > 0; --n) m_dwGenPoly[n] = m_dwGenPoly[n - 1] ^ m_Field.Multiply(root, m_dwGenPoly[n]);
    m_dwGenPoly[0] = m_Field.AlphaFromIndex(static_cast<int32_t>(i * (i + 1) / 2));
  }
}

void RS10ECC::Encode(const uint8_t* sector, uint8_t* check) {
  RS10Code::Remainder rem;
  for (uint32_t k = 0; k < kSectorBytes; ++k) rem.Feed(sector[k]);
  // s_0 .. s_7, 10 bits each, little-endian bit order.
  uint32_t acc = 0, bits = 0, out = 0;
  for (unsigned k = 0; k < 8; ++k) {
    acc |= uint32_t{rem.Coefficient(k)} << bits;
    // The bits left over run 2, 4, 6, 0, so four symbols fill five bytes and all eight fill
    // exactly kCheckBytes.
    for (bits += 10; bits >= 8; bits -= 8, acc >>= 8) check[out++] = static_cast<uint8_t>(acc);
  }
}

bool RS10ECC::Check(const uint8_t* sector, const uint8_t* check) {
  uint8_t expected[kCheckBytes];
  Encode(sector, expected);
  uint8_t diff = 0;
  for (uint32_t i = 0; i < kCheckBytes; ++i) diff |= expected[i] ^ check[i];
  return diff == 0;
}

// ---- NfcRSECC

namespace {

constexpr uint32_t kNfcDataBytes = 519;

constexpr std::array<uint32_t, 512> MakeDec2Gf() {
  std::array<uint32_t, 512> t{};
  uint32_t a = 1;
  for (uint32_t i = 0; i < 511; ++i, a = NfcRSCode::Multiply(a, 2)) t[i] = a;
  t[511] = 1;
  return t;
}

constexpr std::array<uint32_t, 512> MakeGf2Dec() {
  std::array<uint32_t, 512> t{};
  uint32_t a = 1;
  for (uint32_t i = 0; i < 511; ++i, a = NfcRSCode::Multiply(a, 2)) t[a] = i;
  // Replaces the 0 that the loop stored for α^0 with the equal exponent 511.
  t[1] = 511;
  return t;
}

}  // namespace

// The extern declarations in the header give both tables external linkage; constexpr alone would
// keep them local to this file.
constexpr std::array<uint32_t, 512> dec2gf = MakeDec2Gf();
constexpr std::array<uint32_t, 512> gf2dec = MakeGf2Dec();

void calc_spare(const uint16_t* q, uint8_t* out) {
  uint32_t acc = 0, bits = 0, n = 0;
  for (unsigned k = 8; k-- > 0;) {
    // One more bit is left over after each symbol; q0 joins 7 waiting bits and flushes two bytes,
    // the eighth and ninth.
    acc |= uint32_t{q[k] & 0x1FFu} << bits;
    for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) out[n++] = static_cast<uint8_t>(~acc);
  }
}

void NfcRSECC(const uint8_t* data, uint8_t* code) {
  NfcRSCode::Remainder rem;
  // The complemented bytes as one LSB-first stream cut into 9-bit symbols; the last one holds
  // the stream's final 3 bits.
  uint32_t acc = 0, bits = 0;
  for (uint32_t i = 0; i < kNfcDataBytes; ++i) {
    // The cast drops the high bits that ~ sets after promotion to int; they would spill into later
    // symbols.
    acc |= uint32_t{static_cast<uint8_t>(~data[i])} << bits;
    bits += 8;
    if (bits >= 9) {
      rem.Feed(acc & 0x1FFu);
      acc >>= 9;
      bits -= 9;
    }
  }
  rem.Feed(acc);
  uint16_t q[8];
  for (unsigned k = 0; k < 8; ++k) q[k] = rem.Coefficient(k);
  calc_spare(q, code);
}

int calc_ecc(const uint8_t* data, uint8_t* spare) {
  // With spare at data + 512, spare[0..6] is part of the coded data, so those bytes must be final
  // before this call.
  NfcRSECC(data, spare + 7);
  return 0;
}
