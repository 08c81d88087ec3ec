// The sector code of the PocketMory context and status pages: a cyclic code over the 4096
// bits of a 512-byte block, bit 7 of byte 0 the highest message coefficient, with the
// generator (x + 1) · g_4(x), g_4 the 4-error-correcting BCH generator over GF(2^13) of
// x^13 + x^4 + x^3 + x + 1. The 53 parity bits fill 7 bytes from bit 7 of byte 0 down; the
// last three bits of byte 6 are 0.
#pragma once

#include <cstdint>

#include "ecc/Bch.h"

// g = 0x3CF650C4FC8BFD.
extern const BCHEncoder PocketMoryECC;

constexpr uint32_t kPocketMoryEccBytes = 7;
