// Bench rows of "Skip with Check image ECC": logical block 0 stays in physical block 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

// Logical 0 in physical 0 whether bad or not; every other block on the good blocks as
// Skip counts them, a bad block 0 included.
void ExpectBlock0Pinned(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t image_blocks = static_cast<uint32_t>(bench.Image().size() / g.BlockBytes());
  const uint32_t count = std::min(bench.Scheme()->NumBlocksProgGet(), image_blocks);
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    EXPECT_EQ(bench.ImageBlockIn(d, 0), 0u) << "DUT" << d;
    std::vector<uint32_t> good;
    for (uint32_t b = 0; b < g.dev_blocks; ++b)
      if (!bad.count(b)) good.push_back(b);
    for (uint32_t logical = 1; logical < count && logical < good.size(); ++logical)
      EXPECT_EQ(bench.ImageBlockIn(d, good[logical]), logical) << "DUT" << d << " block " << good[logical];
  }
}

std::vector<SchemeRow> Block0PinnedRows() {
  std::vector<SchemeRow> rows;
  for (SchemeRow& row : SkipPatternRows(Small(), ExpectBlock0Pinned)) {
    if (row.name.rfind("block0", 0) == 0) {
      // Nothing is reported for block 0, so the host's answer changes nothing.
      row.waive_bad_block_writes = true;
      row.outcome.kind = RowOutcome::Kind::kPasses;
      row.check = ExpectBlock0Pinned;
    }
    rows.push_back(row);
  }
  rows.push_back(Row("blocks_0_and_1", Small(), {{{0, 1}, {}, {1}, {}}}, ExpectBlock0Pinned));
  rows.back().waive_bad_block_writes = true;
  return rows;
}

const bool kRows = RegisterScheme(254, Block0PinnedRows());

}  // namespace
}  // namespace bbm_test::skip
