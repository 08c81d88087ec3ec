// The 3-byte Hamming codes of NAND sectors. Every layout is packed from the same line and
// column parities, so there is one parity pass over the bytes and one packer per layout.
//
// Notation for a run of bytes d[0..n-1]: for index bit j, LP(2j) is the parity of all bits of
// the bytes whose index has bit j clear, LP(2j+1) the same for bit j set. CP0..CP5 are the
// column parities of the XOR of all bytes: CP0 bits 0,2,4,6; CP1 bits 1,3,5,7; CP2 bits
// 0,1,4,5; CP3 bits 2,3,6,7; CP4 bits 0-3; CP5 bits 4-7.
#pragma once

#include <cstdint>

// What every layout is packed from: three numbers instead of the 2·(index bits) + 6 parities.
struct HammingParity {
  uint8_t column = 0;     // XOR of all bytes
  uint32_t lineOdd = 0;   // XOR of the indices of the bytes whose bit count is odd
  uint8_t total = 0;      // parity of every bit, 0 or 1

  // LP(k): bit k/2 of lineOdd; for even k that bit XOR the total parity.
  constexpr uint32_t LP(unsigned k) const { return (lineOdd >> (k >> 1) & 1u) ^ ((k & 1u) ? 0u : total); }
  // CP(k), k = 0..5.
  uint32_t CP(unsigned k) const;
  // LP(2i) in bit 2i and LP(2i+1) in bit 2i+1, for the index bits first .. first+count-1.
  uint32_t LinePairs(unsigned first, unsigned count) const;
  // CP0..CP5 in bits 0..5.
  uint32_t Columns() const;
};

// The parities of the n bytes at data; reads exactly data[0..n-1]. Indices of up to 32 bits.
HammingParity HammingParityGet(const uint8_t* data, uint32_t n);

// Result of the last EccGen3 or make_ecc_512; the next call overwrites it.
extern uint8_t ecc_gen[3];

// Reads data[0..511]; writes ecc_gen[0..2]:
//   byte 0: LP07 LP06 LP05 LP04 LP03 LP02 LP01 LP00 (bit 7 .. bit 0)
//   byte 1: LP15 .. LP08
//   byte 2: CP5 CP4 CP3 CP2 CP1 CP0 LP17 LP16
// all three complemented when invert is set.
void EccGen3(const uint8_t* data, bool invert);

// Reads data[0..511]; writes ecc_gen[0..2] as EccGen3 without inversion, except that byte 0
// holds LP07 LP06 LP05 LP04 LP02 LP03 LP00 LP01.
void make_ecc_512(const uint8_t* data);

// Reads data[0..511]; touches nothing else. Returns, complemented, in bits 0-23:
// LP02 LP03 LP04 .. LP17 in bits 0-15, CP0..CP5 in bits 16-21, LP00 in bit 22, LP01 in bit 23.
// Callers store it least significant byte first.
uint32_t make_ecc_512byte(const uint8_t* data);

// Reads data[0..2]; touches nothing else. Returns, complemented, in bits 0-9: LP02 LP03 in
// bits 0-1, CP0..CP5 in bits 2-7, LP00 LP01 in bits 8-9. Callers store bits 0-7, then bits 8-9
// in the low bits of a second byte.
uint32_t make_ecc_3byte(const uint8_t* data);
