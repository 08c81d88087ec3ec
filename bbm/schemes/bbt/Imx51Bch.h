// The i.MX51 NFC's BCH codes over GF(2^13) of x^13 + x^4 + x^3 + x + 1: the 8-bit code of a
// 538-byte boot sector and the 4-bit code of the 528-byte bad-block-table sector. The data
// enter as little-endian 16-bit words, each from bit 15 down, every bit complemented; the
// parity (highest power first) fills 16-bit words from bit 15 down, padded with zeros, and
// each word is stored complemented, least significant byte first. An erased run of data
// therefore gives an erased code.
#pragma once

#include <cstdint>

// t = 8: reads data[0..523]; writes out[0..13]. Byte 12 is always FF.
void ECC_Skip_MX51_14BYTE(const uint8_t* data, uint8_t* out);
// t = 4: reads data[0..519]; writes out[0..7]. Byte 6 is always FF.
void ECC_Skip_iMX51_8BYTE(const uint8_t* data, uint8_t* out);
