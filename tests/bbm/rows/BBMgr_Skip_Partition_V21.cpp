// Bench rows of "Skip with Partition V21 style" (215): scheme 66's rows with the default
// range, which lies past the bench's device, and a range of pairs inside partition 1.
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"
#include "mpf/SmpRows.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SmpRows(false);
  const Geometry g;
  SchemeRow pairs;
  pairs.name = "pairs_in_blocks_4_to_11";
  pairs.setup.geometry = g;
  pairs.setup.settings = SmpSettings(g, {{0, 19, 12}, {24, 43, 12}});
  pairs.setup.settings["SWP: Special Range Start Block"] = 4;
  pairs.setup.settings["SWP: Special Range End Block"] = 11;
  pairs.setup.bad[1] = {6};
  // Blocks 6 and 7 go as a pair: image blocks 6-11 on 8-13.
  pairs.check = [](SchemeBench& bench) {
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>&, std::set<uint32_t>& expected) {
      for (uint32_t logical = 0; logical < 12; ++logical) {
        const uint32_t phys = d == 1 && logical >= 6 ? logical + 2 : logical;
        expected.insert(phys);
        EXPECT_EQ(bench.ImageBlockIn(d, phys), logical) << "DUT" << d;
      }
      for (uint32_t logical = 24; logical < 36; ++logical) expected.insert(logical);
    });
  };
  rows.push_back(pairs);
  return rows;
}

const bool kRows = RegisterScheme(215, Rows());

}  // namespace
}  // namespace bbm_test
