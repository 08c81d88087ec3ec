#include "Imx51Bch.h"

#include "ecc/Bch.h"

namespace {

constexpr BCHEncoder kBchT4(13, 0x201B, 4);
static_assert(kBchT4.Valid() && kBchT4.ParityBits() == 52);

void Le16ComplementedParity(const BCHEncoder& code, const uint8_t* data, uint32_t bytes, uint8_t* out,
                            uint32_t out_bytes) {
  BCHEncoder::Remainder rem(code, BCHEncoder::MSB_FIRST, true);
  rem.FeedPairSwapped(data, bytes);
  rem.Pack(out, out_bytes, BCHEncoder::PACK_MSB_FIRST, BCHEncoder::PACK_COMPLEMENT | BCHEncoder::PACK_LE16);
}

}  // namespace

void ECC_Skip_MX51_14BYTE(const uint8_t* data, uint8_t* out) { Le16ComplementedParity(BCH_M13_T8, data, 524, out, 14); }

void ECC_Skip_iMX51_8BYTE(const uint8_t* data, uint8_t* out) { Le16ComplementedParity(kBchT4, data, 520, out, 8); }
