// Bench rows of "MTK Android Nand Writer 6516" and "Skip With ReedSolomonECC": Skip's
// layout below the record (238: the record on every chip's last block, a block the
// per-DUT pattern makes bad on DUT 3, where the record is written all the same).
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

Geometry RecordGeometry() {
  Geometry g;
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = 8;
  g.bus_width = 8;
  g.main_words = 512;
  g.spare_words = 64;
  return g;
}

std::vector<SchemeRow> Rows(bool record) {
  const Geometry g = RecordGeometry();
  std::vector<SchemeRow> rows = SkipPatternRows(g, [record](SchemeBench& bench) {
    const uint32_t count = bench.Scheme()->NumBlocksProgGet();
    const auto place = [record, count](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
      if (record && logical + 1 == count) return b.Setup().geometry.dev_blocks - 1;
      return SkipPlace(b, dut, logical);
    };
    ExpectLayout(bench, place, [record, count](uint32_t logical, uint32_t) { return record && logical + 1 == count; });
  });
  for (SchemeRow& row : rows) {
    // The record's own block, and 242's extra block, lie past the image of the skip layout.
    row.setup.image_blocks = g.dev_blocks - g.max_bad_blocks + (record ? 1 : 0);
    if (record && row.name == "per_dut_dut2_inactive") row.waive_bad_block_writes = true;
    // With the budget spent below the record the image's last block would meet it: 238
    // reports the socket, and these rows' host stops there.
    bool budget_spent = false;
    for (uint32_t d = 0; d < 4; ++d)
      budget_spent |= (row.setup.active_duts >> d & 1u) && row.setup.bad[d].size() >= g.max_bad_blocks;
    if (record && budget_spent) {
      row.setup.report_policy = sim::ReportPolicy::kStop;
      row.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
      row.check = {};
      row.waive_bad_block_writes = false;
    }
  }
  return rows;
}

const bool kRows238 = RegisterScheme(238, Rows(true));
const bool kRows242 = RegisterScheme(242, Rows(false));

}  // namespace
}  // namespace bbm_test
