// The boot ROM's BCH code of the relocation-table page: GF(2^15) on x^15 + x + 1, t = 16,
// 240 parity bits over the 2080 bytes of a 2048-byte main area and its first 32 spare bytes.
#pragma once

#include <cstdint>

// Bytes the code covers and parity bytes it gives.
constexpr uint32_t kBootRomEccData = 2080;
constexpr uint32_t kBootRomEccBytes = 30;

// Reads data[0..2079]; writes ecc[0..29]. Bit k of data byte j is the coefficient of
// x^(16879 - 8j - k) of the message; ecc[j] holds the remainder's x^(8j) in bit 7 down to
// x^(8j + 7) in bit 0.
void CalBootRomEcc(const uint8_t* data, uint8_t* ecc);

// The 30 parity bytes in spare bytes 32 to 61 of a page buffer, last byte first, so that
// the covered bytes and the parity read as one codeword on x8; on x16 each byte pair
// exchanged as the bus takes it.
void BootRomEccStore(uint8_t* page, uint32_t main_bytes, const uint8_t* ecc, uint8_t word_size);
