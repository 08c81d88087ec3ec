// Bench rows of the boot-area and file-system scheme (203): the default file-system
// length of 64 - 6 - 8 = 50 blocks.
#include <gtest/gtest.h>

#include <utility>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"

namespace bbm_test {
namespace {

// Image blocks 0-3 on the first good blocks of 0-7 (or nowhere), image blocks 4-53 on
// the good blocks from 8.
void ExpectWrenfieldLayout(SchemeBench& bench) {
  ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
    uint32_t phys = 0;
    for (uint32_t logical = 0; logical < 54; ++logical, ++phys) {
      if (logical == 4) phys = 8;
      while (bad.count(phys)) ++phys;
      if (phys >= (logical < 4 ? 8u : 64u)) continue;
      expected.insert(phys);
      EXPECT_EQ(bench.ImageBlockIn(d, phys), logical) << "DUT" << d << " block " << phys;
    }
  });
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Geometry{}, ExpectWrenfieldLayout);
  // Six bad blocks at the start leave the boot area two blocks short; not on DUT 0, which
  // Read takes its data from and where those blocks then have no block.
  for (SchemeRow& row : rows)
    if (row.name == "run_at_start") std::swap(row.setup.bad[0], row.setup.bad[1]);
  return rows;
}

const bool kRows = RegisterScheme(203, Rows());

}  // namespace
}  // namespace bbm_test
