// Bench rows of "None": the image block for block on every chip, bad blocks included,
// and nothing refused at power-up.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "SchemeRows.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> NoneRows() {
  const Geometry g;
  std::vector<SchemeRow> rows;
  for (const BadPattern& pattern : StandardBadPatterns(g)) {
    SchemeRow row = PatternRow(g, pattern);
    // None leaves bad blocks to the engine: it writes them on purpose.
    row.waive_bad_block_writes = true;
    row.check = ExpectIdentityLayout;
    rows.push_back(row);
    if (pattern.block0 || pattern.overflows) {
      // Nothing is reported, so a host that would stop never gets the chance.
      row.name += "_host_would_stop";
      row.setup.report_policy = sim::ReportPolicy::kStop;
      rows.push_back(row);
    }
  }

  SchemeRow offset;
  offset.name = "marker_offset_needs_2048_main_words";
  offset.setup.geometry = g;
  offset.setup.settings = {{"Bad Block Marker Offset", 1}};
  offset.outcome = {RowOutcome::Kind::kAborts, "Initialize", {ERR_RUNTIME, "Invalid setting for \"BB Marker Offset\""}};
  rows.push_back(offset);

  SchemeRow large = offset;
  large.name = "marker_offset_48_on_2048_main_words";
  large.setup.geometry.main_words = 2048;
  large.setup.geometry.spare_words = 64;
  large.setup.geometry.pages_per_block = 2;
  large.setup.geometry.bus_width = 8;
  large.setup.image_blocks = 4;
  large.outcome = {};
  large.check = [](SchemeBench& bench) { EXPECT_EQ(bench.Scheme()->GetBadBlockMarkOffset(), 48u); };
  rows.push_back(large);
  return rows;
}

const bool kRows = RegisterScheme(0, NoneRows());

}  // namespace
}  // namespace bbm_test
