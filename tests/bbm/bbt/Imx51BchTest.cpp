// The i.MX51 BCH codes against the bytes their formats fix.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "schemes/bbt/Imx51Bch.h"

namespace bbm_test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Filled(size_t n, uint8_t fill, size_t at = 0, const Bytes& tail = {}) {
  Bytes b(n, fill);
  for (size_t i = 0; i < tail.size(); ++i) b.at(at + i) = tail[i];
  return b;
}

TEST(Imx51BchCodes, GiveTheirFormatsBytes) {
  struct Case {
    const char* what;
    Bytes data;  // exactly the bytes the code reads, so that one more trips the sanitizer
    std::function<void(const uint8_t*, uint8_t*)> code;
    Bytes expected;
  } cases[] = {
      {"t 8, erased", Filled(524, 0xFF), ECC_Skip_MX51_14BYTE, Bytes(14, 0xFF)},
      {"t 8, zeros",
       Filled(524, 0x00),
       ECC_Skip_MX51_14BYTE,
       {0x34, 0xC6, 0x10, 0xDA, 0x92, 0x29, 0xEC, 0x4C, 0x8F, 0xFE, 0xA0, 0xEC, 0xFF, 0x1D}},
      {"t 4, erased", Filled(520, 0xFF), ECC_Skip_iMX51_8BYTE, Bytes(8, 0xFF)},
      {"t 4, the main table of a chip without bad blocks",
       Filled(520, 0xFF, 512, {0x42, 0x62, 0x74, 0x30, 0x01}),
       ECC_Skip_iMX51_8BYTE,
       {0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F}},
      {"t 4, its mirror",
       Filled(520, 0xFF, 512, {0x31, 0x74, 0x62, 0x42, 0x01}),
       ECC_Skip_iMX51_8BYTE,
       {0x25, 0x50, 0x13, 0xAD, 0x3D, 0x2D, 0xFF, 0x4F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out(c.expected.size(), 0x5A);
    c.code(c.data.data(), out.data());
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace bbm_test
