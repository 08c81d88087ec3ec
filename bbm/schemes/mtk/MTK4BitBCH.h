// The 4-bit BCH sector code of the IM-file layout: over GF(2^13) (x^13 + x^4 + x^3 + x + 1),
// t = 4, 52 parity bits over a 528-byte sector unit (512 data bytes, then the sector's 16
// spare bytes). The message is bytes 0..519, bit 0 of byte 0 entering first (the highest
// coefficient); the parity goes to bytes 520..525 and the low nibble of byte 526, the
// highest remainder coefficient in bit 0 of byte 520, then on bit by bit.
#pragma once

#include <cstdint>

#include "ecc/Bch.h"

// m1·m3·m5·m7: g = 0x14523043AB86AB.
extern const BCHEncoder MTK4BitBCH;

constexpr uint32_t kMtkBchUnitBytes = 528;
constexpr uint32_t kMtkBchMessageBytes = 520;

// Writes the parity of unit[0..519] into unit[520..525] and the low four bits of unit[526];
// the rest of the unit is left as it is.
void make_ecc_512_4bit_v31(uint8_t* unit);
