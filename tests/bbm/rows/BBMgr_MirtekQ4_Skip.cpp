// Bench rows of "Mirtek Bad Block Management": the boot area and the first data area of an
// image of 400 blocks, each skipped from its start, block 0 beginning with the system pages.
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> MirtekPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  return GoodFrom(bench, dut, logical >= 384 ? 384 : 0, logical);
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  Geometry g = Page2112(8, 2048, 8, 20);
  g.img_blocks = 400;
  const auto check = [](SchemeBench& bench) {
    ExpectLayout(bench, MirtekPlace, [](uint32_t logical, uint32_t page) { return logical == 0 && page < 8; });
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const std::vector<uint8_t>* sys = bench.Flash(d).Page(*GoodFrom(bench, d, 0, 0), 0);
      ASSERT_TRUE(sys);
      EXPECT_EQ(std::string(sys->begin(), sys->begin() + 8), "FVLUYS_S") << "DUT" << d;
    }
  };
  const auto add = [&](const char* name, std::array<std::vector<uint32_t>, 4> bad, uint8_t active) {
    rows.push_back(DeviceRow(name, g, std::move(bad), active, check));
    rows.back().setup.settings = {{"Mirtek_Skip: Boot and DMSS Size (in blocks)", 10},
                                  {"Mirtek_Skip: Data 1 Size (in blocks)", 5},
                                  {"Mirtek_Skip: Data 2 Size (in blocks)", 3}};
  };
  add("no_bad_blocks", {}, 0x0F);
  add("boot_and_data_bad", {{{5}, {385, 386}, {0, 200}, {}}}, 0x0F);
  add("dut3_inactive", {{{1, 2}, {}, {}, {384}}}, 0x07);
  return rows;
}

const bool kRows = RegisterScheme(118, Rows());

}  // namespace
}  // namespace bbm_test
