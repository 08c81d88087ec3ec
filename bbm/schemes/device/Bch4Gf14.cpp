#include "Bch4Gf14.h"

#include <cstring>

constexpr BCHEncoder BCH_M14_T4_VALUE(14, 0x5803, 4);
static_assert(BCH_M14_T4_VALUE.Valid() && BCH_M14_T4_VALUE.ParityBits() == 56);
static_assert(BCH_M14_T4_VALUE.Generator().w[0] == 0x1B98B3A06375B75u, "the code's generator");
const BCHEncoder BCH_M14_T4 = BCH_M14_T4_VALUE;

void Bch4Gf14Encode(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t, int data_bytes,
                    int parity_bytes) {
  (void)m, (void)n, (void)k, (void)t;
  BCHEncoder::Remainder remainder(BCH_M14_T4);
  remainder.Feed(data, static_cast<uint32_t>(data_bytes));
  remainder.Pack(parity, static_cast<uint32_t>(parity_bytes), BCHEncoder::PACK_MSB_FIRST);
}

void Bch4Gf14SpareFill(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, bool from_slice) {
  const uint32_t sectors = main_bytes / 512 + (main_bytes % 512 ? 1 : 0);
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* slice = page + main_bytes + 16 * i;
    if (16 * i + 16 > spare_bytes) return;
    uint8_t data[521];
    std::memset(data, 0xFF, sizeof data);
    const uint32_t here = main_bytes - 512 * i < 512 ? main_bytes - 512 * i : 512;
    std::memcpy(data, page + 512 * i, here);
    if (from_slice) std::memcpy(data + 512, slice, 9);
    Bch4Gf14Encode(data, slice + 9, 14, 4224, 4168, 4, 521, 7);
  }
}
