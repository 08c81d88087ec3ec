#include "MTK4BitBCH.h"

constexpr BCHEncoder MTK4BitBCH(13, 0x201B, 4);
static_assert(MTK4BitBCH.Valid() && MTK4BitBCH.ParityBits() == 52);

void make_ecc_512_4bit_v31(uint8_t* unit) {
  BCHEncoder::Remainder rem(MTK4BitBCH, BCHEncoder::LSB_FIRST);
  rem.Feed(unit, kMtkBchMessageBytes);
  uint8_t* parity = unit + kMtkBchMessageBytes;
  for (uint32_t i = 0; i < 6; ++i) parity[i] = 0;
  parity[6] &= 0xF0;
  for (uint32_t j = 0; j < 52; ++j)
    parity[j / 8] |= static_cast<uint8_t>(rem.Coefficient(51 - j) << (j % 8));
}
