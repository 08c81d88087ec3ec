// The four-bit BCH spare code over GF(2^14) that schemes 275 and 250 write into the spare
// area of the pages they build: each 512-byte sector and nine bytes more (from the sector's
// spare slice, or all ones) make the 521 data bytes of a shortened 528-byte code word, whose
// 7 parity bytes fill the rest of the slice. Only the encoder exists.
#pragma once

#include <cstdint>

#include "ecc/Bch.h"

// GF(2^14) of x^14 + x^12 + x^11 + x + 1, t = 4: g(x) of degree 56.
extern const BCHEncoder BCH_M14_T4;

// The code's dimensions from its four parameter words (field order, correction level,
// sector bytes, spare bytes per sector).
struct Bch4Gf14Lengths {
  uint32_t code_bytes;    // sector + spare bytes
  uint32_t data_bits;     // code bits less m·t
  uint32_t data_bytes;    // data bits / 8
  uint32_t parity_bytes;  // code bytes less data bytes
};
constexpr Bch4Gf14Lengths Bch4Gf14LengthsGet(uint32_t m, uint32_t t, uint32_t sector, uint32_t spare) {
  const uint32_t code = sector + spare;
  const uint32_t k = code * 8 - m * t;
  return {code, k, k / 8, code - k / 8};
}

// Reads data[0..data_bytes-1], the first byte's bit 7 the highest coefficient; writes
// parity[0..parity_bytes-1], the remainder most significant first. The two schemes call it
// with m 14, n 4224, k 4168, t 4, 521 data bytes and 7 parity bytes; the generator is
// fixed, so m and t take no part.
void Bch4Gf14Encode(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t, int data_bytes,
                    int parity_bytes);

// The spare filling of a page of main_bytes main bytes followed by its spare area of
// spare_bytes: sector i (main bytes 512i.., the last one padded with 0xFF) gets its parity at
// spare bytes 16i + 9 .. 16i + 15. The nine further data bytes are spare bytes 16i .. 16i + 8
// when from_slice is set, else nine 0xFF. A sector whose slice lies past the spare area gets
// nothing.
void Bch4Gf14SpareFill(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, bool from_slice);
