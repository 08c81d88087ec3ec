// Bench rows of "Block 0 Only": block 0 and the last block, nothing else.
#include <gtest/gtest.h>

#include <set>

#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

// Only logical 0 (on the first good block) and the last block (on the last good one).
void ExpectBlock0AndLast(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    uint32_t first = 0;
    uint32_t last = g.dev_blocks - 1;
    while (bad.count(first)) ++first;
    while (bad.count(last)) --last;
    EXPECT_EQ(bench.Flash(d).WrittenBlocks(), (std::vector<uint32_t>{first, last})) << "DUT" << d;
    EXPECT_EQ(bench.ImageBlockIn(d, first), 0u) << "DUT" << d;
    EXPECT_EQ(bench.ImageBlockIn(d, last), g.dev_blocks - 1) << "DUT" << d;
  }
}

std::vector<SchemeRow> Block0OnlyRows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Small(), ExpectBlock0AndLast);
  rows.push_back(Row("last_blocks_bad", Small(), {{{63}, {62, 63}, {}, {0, 63}}}, ExpectBlock0AndLast));
  return rows;
}

const bool kRows = RegisterScheme(209, Block0OnlyRows());

}  // namespace
}  // namespace bbm_test::skip
