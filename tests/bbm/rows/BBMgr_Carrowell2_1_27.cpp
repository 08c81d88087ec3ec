// Bench rows of scheme 65 "Carrowell2" with four language groups: the layout's blocks
// programmed once each, the management page with its codes and lists on every chip.
#include <gtest/gtest.h>

#include "device/Carrowell2Rows.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

void Check(SchemeBench& bench) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::vector<uint8_t>* page = bench.Flash(d).Page(*GoodFrom(bench, d, 0, 0), 0);
    ASSERT_TRUE(page) << "DUT" << d;
    ExpectManagementCodes(*page);
    EXPECT_EQ(Be32(page->data(), 10 + 4 * 26), 449u * 1024) << "DUT" << d;
    const std::vector<uint32_t>& bad = bench.Setup().bad[d];
    for (uint32_t m = 0; m < bad.size(); ++m) EXPECT_EQ(Be32(page->data(), 256 + 4 * m), bad[m] * 1024);
  }
}

// Four groups from 456: the ends of the capped regions and the blocks that fold onto 128.
const bool kRows = RegisterScheme(65, Carrowell2Rows({{60, 64},
                                                      {88, 127},
                                                      {380, 384},
                                                      {444, 448},
                                                      {451, 455},
                                                      {456 + 62, 456 + 67},
                                                      {456 + 392, 456 + 397},
                                                      {854 + 62, 854 + 67},
                                                      {854 + 392, 854 + 397},
                                                      {1252 + 62, 1252 + 67},
                                                      {1252 + 392, 1252 + 397},
                                                      {1650 + 62, 1650 + 67},
                                                      {1650 + 392, 1650 + 397}},
                                                     {{"Carrowell2 - language cnt", 4}}, Check));

}  // namespace
}  // namespace bbm_test
