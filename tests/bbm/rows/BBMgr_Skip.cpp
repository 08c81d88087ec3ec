// Bench rows of "Skip Bad Blocks" and of the two modules that register its constructor
// under names of their own: every chip gets the image in logical order over its own
// good blocks.
#include <gtest/gtest.h>

#include "SchemeRows.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> SkipRows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Geometry{}, ExpectSkipLayout);

  // This build's device over a few image blocks: the first blocks of DUT 2 skip 3, 5
  // and 6, the clean DUTs keep the identity.
  SchemeRow device;
  device.name = "this_device_dut2_bad_3_5_6";
  device.setup.geometry = ThisDevice();
  device.setup.image_blocks = 10;
  device.setup.bad[2] = {3, 5, 6};
  device.check = [](SchemeBench& bench) {
    ExpectSkipLayout(bench);
    for (uint32_t b : {0u, 1u, 2u, 4u, 7u, 8u}) EXPECT_TRUE(bench.ImageBlockIn(2, b)) << "DUT2 block " << b;
    for (uint32_t b : {3u, 5u, 6u}) EXPECT_FALSE(bench.Flash(2).Owner(b)) << "DUT2 bad block " << b;
    EXPECT_EQ(bench.ImageBlockIn(2, 7), 4u);
    EXPECT_EQ(bench.ImageBlockIn(2, 8), 5u);
    EXPECT_EQ(bench.ImageBlockIn(0, 5), 5u);
  };
  rows.push_back(device);
  return rows;
}

const bool kSkip = RegisterScheme(1, SkipRows());
const bool kAtmel = RegisterScheme(181, SkipRows());
const bool k3ByteEcc = RegisterScheme(278, SkipRows());

}  // namespace
}  // namespace bbm_test
