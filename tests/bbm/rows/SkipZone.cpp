// Bench rows of the zone schemes, 1000 logical blocks in each zone of 1024.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ErrorCodes.h"
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

// Per active DUT and zone: the zone's logical blocks, in order, on the zone's good
// blocks from its first block; nothing on a bad block.
void ExpectZoneLayout(SchemeBench& bench, bool zone0_holds_1001) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t extra = zone0_holds_1001 ? 1 : 0;
  const uint32_t image_blocks = static_cast<uint32_t>(bench.Image().size() / g.BlockBytes());
  const uint32_t count = std::min(bench.Scheme()->NumBlocksProgGet(), image_blocks);
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    for (uint32_t z = 0; 1024 * z < g.dev_blocks; ++z) {
      uint32_t logical = z == 0 ? 0 : 1000 * z + extra;
      const uint32_t zone_end_logical = 1000 * (z + 1) + extra;
      for (uint32_t b = 1024 * z; b < std::min(1024 * (z + 1), g.dev_blocks); ++b) {
        if (bad.count(b)) {
          EXPECT_FALSE(bench.Flash(d).Owner(b)) << "DUT" << d << " bad block " << b << " written";
          continue;
        }
        if (logical >= std::min(zone_end_logical, count)) break;
        EXPECT_EQ(bench.ImageBlockIn(d, b), logical) << "DUT" << d << " block " << b;
        ++logical;
      }
    }
  }
}

std::vector<SchemeRow> ZoneRows(bool zone0_holds_1001) {
  const auto layout = [zone0_holds_1001](SchemeBench& bench) { ExpectZoneLayout(bench, zone0_holds_1001); };
  const Geometry g = Zoned(2048);
  std::vector<SchemeRow> rows;
  // The patterns that pile the whole budget into one zone run out of room there.
  for (SchemeRow& row : SkipPatternRows(g, layout)) {
    const bool overflows_a_zone = row.name.rfind("run_at_start", 0) == 0 || row.name.rfind("run_near_end", 0) == 0;
    rows.push_back(overflows_a_zone ? Aborts(row, "BlankCheck", ERR_ADDRESS) : row);
  }
  const uint32_t zone0_spare = 24 - (zone0_holds_1001 ? 1 : 0);
  rows.push_back(Row("zone_boundary_runs", g, {{Consecutive(1004, 20), {}, Consecutive(1024, 20), {}}}, layout));
  rows.push_back(Row("zone0_full", g, {{{}, Consecutive(1, zone0_spare), {}, {}}}, layout));
  rows.push_back(Aborts(Row("zone0_overflow", g, {{{}, Consecutive(1, zone0_spare + 1), {}, {}}}), "BlankCheck", ERR_ADDRESS));
  rows.push_back(Aborts(Row("zone1_overflow", g, {{{}, {}, {}, Consecutive(1500, 25)}}), "BlankCheck", ERR_ADDRESS));
  rows.push_back(Row("zone1_full", g, {{{}, {}, {}, Consecutive(1500, 24)}}, layout));
  rows.push_back(Row("last_block_bad", g, {{{2047}, {}, {}, {}}}, layout));
  rows.push_back(Row("short_last_zone", Zoned(1500), {}, layout));
  rows.push_back(Aborts(Row("short_last_zone_bad", Zoned(1500), {{{}, {1100}, {}, {}}}), "BlankCheck", ERR_ADDRESS));
  rows.push_back(Row("three_zones", Zoned(3072), {{{3, 2100}, {2048, 2049}, {}, {}}}, layout));
  return rows;
}

const bool kZone1000 = RegisterScheme(21, ZoneRows(true));
const bool kZone2 = RegisterScheme(54, ZoneRows(false));

}  // namespace
}  // namespace bbm_test::skip
