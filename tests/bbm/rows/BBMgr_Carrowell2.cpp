// Bench rows of scheme 51 "Carrowell2": the layout's blocks programmed once each, the
// management page with its codes and each DUT's bad-block list on every chip.
#include <gtest/gtest.h>

#include "device/Carrowell2Rows.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

void Check(SchemeBench& bench) {
  const uint32_t d_blocks = bench.Setup().geometry.dev_blocks;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::vector<uint8_t>* page = bench.Flash(d).Page(*GoodFrom(bench, d, 0, 0), 0);
    ASSERT_TRUE(page) << "DUT" << d;
    ExpectManagementCodes(*page);
    EXPECT_EQ(Be32(page->data(), 10 + 4 * 25), d_blocks * 1024) << "DUT" << d;
    const std::vector<uint32_t>& bad = bench.Setup().bad[d];
    for (uint32_t m = 0; m < bad.size(); ++m) EXPECT_EQ(Be32(page->data(), 256 + 4 * m), bad[m] * 1024);
    EXPECT_EQ(Be32(page->data(), 256 + 4 * bad.size()), 0xFFFFFFFFu);
  }
}

// E = 524: the ends of the capped regions and the blocks that fold onto 192.
const bool kRows = RegisterScheme(51, Carrowell2Rows({{60, 64},
                                                      {82, 191},
                                                      {444, 448},
                                                      {508, 512},
                                                      {519, 523},
                                                      {524 + 62, 524 + 67},
                                                      {524 + 392, 524 + 397},
                                                      {922 + 62, 922 + 67},
                                                      {922 + 392, 922 + 397},
                                                      {1320 + 62, 1320 + 67},
                                                      {1320 + 392, 1320 + 397},
                                                      {2042, 2047}},
                                                     {}, Check));

}  // namespace
}  // namespace bbm_test
