// Bench rows of the schemes with a required-good area: a pattern that hits the area is
// the host's to accept, and one that misses it gets Skip's layout.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

// An area block the host let through holds image data; the rest is the skip layout,
// which the bench's check cannot tell apart, so the row asks only this.
void ExpectAreaBlocksWritten(SchemeBench& bench, uint32_t first, uint32_t blocks) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t b : bench.Setup().bad[d])
      if (b >= first && b - first < blocks) {
        EXPECT_TRUE(bench.Flash(d).Owner(b)) << "DUT" << d << " area block " << b;
      }
  }
}

// The skip rows, where a pattern that hits the area is the host's to accept: going on
// writes the block (waived), stopping fails the power-up.
std::vector<SchemeRow> RequiredGoodRows(std::vector<SchemeRow> rows, uint32_t first, uint32_t blocks) {
  std::vector<SchemeRow> out;
  for (SchemeRow& row : rows) {
    if (!ActiveBadIn(row.setup, first, blocks)) {
      out.push_back(row);
      continue;
    }
    if (row.setup.report_policy == sim::ReportPolicy::kStop) continue;
    row.waive_bad_block_writes = true;
    row.check = [first, blocks](SchemeBench& bench) { ExpectAreaBlocksWritten(bench, first, blocks); };
    out.push_back(row);
    SchemeRow stop = HostStops(row);
    stop.outcome = {RowOutcome::Kind::kAborts, "PowerUp", {ERR_RUNTIME, std::nullopt}};
    out.push_back(stop);
  }
  return out;
}

std::vector<SchemeRow> RequiredGoodOwnRows(const Geometry& g, uint32_t first, uint32_t blocks) {
  auto area = [first, blocks](SchemeBench& bench) { ExpectAreaBlocksWritten(bench, first, blocks); };
  std::vector<SchemeRow> rows = {
      Row("area_first_and_last", g, {{{first, first + blocks - 1}, {}, {first + 1}, {}}}, area),
      Row("just_outside_area", g, {{{first + blocks}, {}, {}, first ? std::vector<uint32_t>{first - 1} : std::vector<uint32_t>{}}},
          ExpectSkipLayout),
      Row("area_and_last_block", g, {{{}, {first, g.dev_blocks - 1}, {}, {}}}, area),
  };
  return RequiredGoodRows(rows, first, blocks);
}

std::vector<SchemeRow> Rows(uint32_t first, uint32_t blocks) {
  std::vector<SchemeRow> rows = RequiredGoodRows(SkipPatternRows(SmallLargePage(), ExpectSkipLayout), first, blocks);
  for (SchemeRow& row : RequiredGoodOwnRows(SmallLargePage(), first, blocks)) rows.push_back(row);
  return rows;
}

const bool kOmbrisk = RegisterScheme(88, Rows(0, 10));
const bool kRgb = RegisterScheme(94, WithSettings(Rows(44, 4), {{"Required good block area: Start block", 44},
                                                               {"Required good block area: Number of blocks", 4}}));

}  // namespace
}  // namespace bbm_test::skip
