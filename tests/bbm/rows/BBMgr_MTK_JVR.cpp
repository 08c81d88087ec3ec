// Bench rows of "MTK JVR/TQ7/RM3 Style": the FDM 4 image of the scheme's tests in
// feature mode 3 under every standard pattern; the code partitions on each DUT's good
// blocks from block 0.
#include <gtest/gtest.h>

#include <set>

#include "SchemeRows.h"
#include "mtk/MtkTestSupport.h"

namespace bbm_test {
namespace {

void ExpectCodeLayout(SchemeBench& bench) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    for (uint32_t l = 0; l < 12; ++l) EXPECT_EQ(Translated(bench, l)[d], NthGood(bad, 0, l)) << d << " " << l;
  }
}

std::vector<SchemeRow> Rows() {
  const JvrCase c;
  MtkImage image(c.g, 32);
  const BenchSetup setup = c.Setup(image);
  std::vector<SchemeRow> rows;
  for (const BadPattern& pattern : StandardBadPatterns(c.g)) {
    SchemeRow row = PatternRow(c.g, pattern);
    row.setup.settings = setup.settings;
    row.setup.image = setup.image;
    row.waive_bad_block_writes = pattern.overflows;
    if (!pattern.overflows) row.check = ExpectCodeLayout;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(178, Rows());

}  // namespace
}  // namespace bbm_test
