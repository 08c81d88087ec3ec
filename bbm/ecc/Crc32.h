// The reflected CRC-32 of polynomial 0xEDB88320, one table for every scheme that uses it.
// Crc32Update runs the bytes through the register only: each caller keeps its own start
// value and final inversion, as its on-flash format defines them.
#pragma once

#include <array>
#include <cstdint>

namespace crc32_detail {
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = c & 1u ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
inline constexpr std::array<uint32_t, 256> kTable = MakeTable();
}  // namespace crc32_detail

constexpr uint32_t Crc32Update(uint32_t crc, const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) crc = crc32_detail::kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}
