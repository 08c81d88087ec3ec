// Buffers for the code tests. Every buffer is allocated at exactly its size, so that a code
// reading or writing one byte beyond its count trips AddressSanitizer.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ecctest {

using Bytes = std::vector<uint8_t>;

// "0F BD B0" -> {0x0F, 0xBD, 0xB0}
inline Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

inline std::string ToHex(const Bytes& b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// n bytes of fill, then `tail` written from byte `at` on.
inline Bytes Filled(size_t n, uint8_t fill, size_t at = 0, const Bytes& tail = {}) {
  Bytes b(n, fill);
  for (size_t i = 0; i < tail.size(); ++i) b.at(at + i) = tail[i];
  return b;
}

// The same pseudo-random sequence on every build.
class RandomBytes {
 public:
  explicit RandomBytes(uint32_t start) : m_gen(start) {}
  Bytes Next(size_t n) {
    Bytes b(n);
    for (uint8_t& v : b) v = static_cast<uint8_t>(m_gen() >> 24);
    return b;
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(m_gen() % n); }

 private:
  std::mt19937 m_gen;
};

// Bit b of a byte string, MSB first (b = 0 is bit 7 of byte 0) or LSB first.
inline unsigned BitMsbFirst(const Bytes& d, size_t b) { return d[b / 8] >> (7 - b % 8) & 1u; }
inline unsigned BitLsbFirst(const Bytes& d, size_t b) { return d[b / 8] >> (b % 8) & 1u; }

}  // namespace ecctest
