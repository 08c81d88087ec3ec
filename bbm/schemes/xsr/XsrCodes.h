// The sector codes of the XSR control pages, each over the 512 bytes of a sector.
#pragma once

#include <cstdint>

// The complemented SmartMediaECC (EccGen3 with its flag set) in bytes 0-2, then 0xF0
// when the 4096 data bits hold an even number of ones, 0xA0 when odd.
void XsrCode4(const uint8_t* sector, uint8_t code[4]);

// The 3-byte ADI Hamming code, complemented: with LPke/LPko the line parities of index
// bit k clear/set and CP0e..CP2o the column parities of masks 55, AA, 33, CC, 0F, F0,
//   byte 0: LP6o LP6e LP5o LP5e LP4o LP4e LP3o LP3e (bit 7 .. bit 0)
//   byte 1: CP1o CP1e CP0o CP0e LP8o LP8e LP7o LP7e
//   byte 2: LP2o LP2e LP1o LP1e LP0o LP0e CP2o CP2e
void AdiCode3(const uint8_t* sector, uint8_t code[3]);

// The 16-bit-bus Hamming code of a sector of 256 words (byte 2k high, 2k + 1 low):
// LPj0/LPj1 over the word index bits j = 0..7 in bits 2j and 2j + 1, CPj0/CPj1 of the
// XOR of all words under the masks AAAA, CCCC, F0F0, FF00 in bits 16 + 2j and 17 + 2j,
// complemented; code[0] bits 0-7, code[1] bits 8-15, code[2] bits 16-23.
void EccGenM16(const uint8_t* sector, uint8_t code[3]);
