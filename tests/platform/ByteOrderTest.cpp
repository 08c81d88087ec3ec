/*
 * Checks the big- and little-endian load and store helpers against values put together byte by
 * byte, at offsets 0 to 3 from the start of a buffer.
 */
#include <gtest/gtest.h>

#include <array>

#include "ByteOrder.h"

namespace {

TEST(ByteOrder, LoadsAndStoresAtEveryAlignmentMatchBytewise) {
  for (unsigned at = 0; at < 4; ++at) {
    SCOPED_TRACE(at);
    std::array<uint8_t, 8> buf{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
    const uint8_t* p = buf.data() + at;
    EXPECT_EQ(LoadBE16(p), (p[0] << 8) | p[1]);
    // The bytes are widened to uint32_t first: as int, a byte of 0x80 or more shifted left by 24
    // would not fit.
    EXPECT_EQ(LoadBE32(p), uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
    EXPECT_EQ(LoadLE16(p), (p[1] << 8) | p[0]);
    EXPECT_EQ(LoadLE32(p), uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);

    std::array<uint8_t, 8> out{};
    StoreBE32(out.data() + at, 0x11223344);
    EXPECT_EQ((std::array<uint8_t, 4>{out[at], out[at + 1], out[at + 2], out[at + 3]}),
              (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    // The 16-bit stores hit the first two bytes of the same 4-byte range, so the final check for
    // untouched zeros can skip just that range.
    StoreBE16(out.data() + at, 0xABCD);
    EXPECT_EQ(out[at], 0xAB);
    EXPECT_EQ(out[at + 1], 0xCD);
    StoreLE32(out.data() + at, 0x11223344);
    EXPECT_EQ(out[at], 0x44);
    EXPECT_EQ(out[at + 3], 0x11);
    StoreLE16(out.data() + at, 0xABCD);
    EXPECT_EQ(out[at], 0xCD);
    EXPECT_EQ(out[at + 1], 0xAB);
    // Nothing outside the stored word changes.
    for (unsigned i = 0; i < out.size(); ++i) {
      if (i < at || i >= at + 4) {
        EXPECT_EQ(out[i], 0) << i;
      }
    }
  }
}

}  // namespace
