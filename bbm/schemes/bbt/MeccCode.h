// The 4-byte Hamming code that the MECC partition scheme writes after each 512-byte sector
// of its table page: the column parities of the sector's XOR and the line parities of its
// bytes, split into an even and an odd word of 12 bits.
#pragma once

#include <cstdint>

// Reads data[offset .. offset + 511]; writes out[0..3]: the odd word's bits 8-15 and 0-7,
// then the even word's, each byte complemented. 512 bytes of FF (or of 00) give FF FF FF FF.
void ComputeECC_V1(const uint8_t* data, uint8_t* out, uint32_t offset);
