// Bench rows of "XSR with ADI solution": a boot-code area of one block in block 0, the
// image block for block from block 8, the control blocks at the RBA start; the patterns
// on 512-byte pages of an 8-bit bus and two of them on 2048-byte pages of a 16-bit bus.
#include <gtest/gtest.h>

#include "xsr/XsrTestSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  const GbbmArea area{0, 48, 16, 20};
  std::map<std::string, uint32_t> more = XsrPartitions(3);
  more["BootCode SizeBlock"] = 1;
  auto check = [area](SchemeBench& bench) {
    GbbmLayoutCheck(area, 6, 8, area.rba_start)(bench);
    // The boot code in block 0 where it is good; a bad block 0 is written all the same.
    for (uint32_t d = 0; d < 4; ++d)
      if (bench.Setup().active_duts >> d & 1u) {
        EXPECT_EQ(bench.ImageBlockIn(d, 0), 0u) << "DUT" << d;
      }
  };
  std::vector<SchemeRow> rows = GbbmPatternRows(GbbmSmall(), area, 6, more, check);
  for (SchemeRow row : GbbmPatternRows(Gbbm2K16(), area, 6, more, check)) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
    row.name = "x16_2K_" + row.name;
    rows.push_back(row);
  }
  for (SchemeRow& row : rows)
    if (row.name.rfind("block0_on_dut1", 0) == 0) row.waive_bad_block_writes = true;
  return rows;
}

const bool kRows = RegisterScheme(172, Rows());

}  // namespace
}  // namespace bbm_test
