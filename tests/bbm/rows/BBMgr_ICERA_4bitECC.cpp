// Bench rows of "BBM ICERA 4bit ECC": the ICERA layout with its BCH fragment parity and the
// header's fifth boot address.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"
#include "device/DeviceTestSupport.h"
#include "device/IceraRows.h"
#include "schemes/device/BBMgr_ICERA_4bitECC.h"

namespace bbm_test {
namespace {

bool CodesOk(const std::vector<uint8_t>& page, uint32_t main_bytes) {
  const uint32_t fragments = static_cast<uint32_t>(page.size() / 528);
  for (uint32_t f = 0; f < fragments; ++f) {
    uint32_t words[2];
    BBMgr_ICERA_4bitECC::CalculateParity(page.data() + 528 * f, f + 1 == fragments ? 520 : 528, words);
    const uint32_t at = main_bytes + 8 + 16 * f;
    if (Le32(page.data(), at) != words[0] || Le32(page.data(), at + 4) != words[1]) return false;
  }
  return true;
}

void LastBootBlock(SchemeBench& bench, uint32_t dut, const std::vector<uint8_t>& header) {
  EXPECT_EQ(Le32(header.data(), 56), *GoodFrom(bench, dut, 4, 7)) << "DUT" << dut;
}

const bool kRows = RegisterScheme(240, IceraRows(CodesOk, LastBootBlock));

}  // namespace
}  // namespace bbm_test
