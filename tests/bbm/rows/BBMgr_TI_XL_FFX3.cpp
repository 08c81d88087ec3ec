// Bench rows of "TI X-Loader and FFX3.0": the boot images skipping their bad blocks into
// their padding, the FlashFX partition 1:1 with its bad blocks on reserved blocks.
#include <gtest/gtest.h>

#include <set>

#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

// 256 blocks, at most 4 bad: image 1 in 0-19 (padding 20-24), image 2 in 25-44 (padding
// 45-49), the partition from 50.
const std::map<std::string, uint32_t> kPartitions = {{"TI Partition: 2nd Image Start Block", 25},
                                                     {"TI Partition: FS Image Start Block", 50},
                                                     {"TI Partition: 1st Image Code Size (blocks)", 20},
                                                     {"TI Partition: 2nd Image Code Size (blocks)", 20}};

std::optional<uint32_t> TiPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  if (logical < 50) {
    const uint32_t start = logical < 25 ? 0 : 25;
    uint32_t candidate = start;
    for (uint32_t l = start; l <= logical; ++l, ++candidate)
      while (bad.count(candidate)) ++candidate;
    return candidate - 1;
  }
  const uint32_t rba = g.dev_blocks - g.max_bad_blocks;
  if (!bad.count(logical)) return logical;
  // From the top down: the map pair, then the partition's bad blocks in order.
  std::vector<uint32_t> free;
  for (uint32_t b = g.dev_blocks; b-- > rba;)
    if (!bad.count(b)) free.push_back(b);
  uint32_t index = 2;
  for (uint32_t b : bad) {
    if (b < 50) continue;
    if (b == logical) return free[index];
    ++index;
  }
  return std::nullopt;
}

void ExpectTiLayout(SchemeBench& bench) {
  const uint32_t user = bench.Scheme()->NumBlocksReadGet();
  ExpectLayout(bench, TiPlace, [user](uint32_t logical, uint32_t) { return logical >= user; });
}

std::vector<SchemeRow> Rows() {
  Geometry g = Ffx512();
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(g, ExpectTiLayout)) {
    // Only patterns that leave each image's bad blocks within its padding and the
    // reserved area's top pair good: the scheme reports the others.
    if (row.name != "none" && row.name != "block0_on_dut1" && row.name != "per_dut_dut2_inactive") continue;
    row.setup.settings = kPartitions;
    rows.push_back(row);
  }
  SchemeRow both = PatternRow(g, {"images_and_partition", {{{3, 30}, {60, 100}, {}, {19, 44, 251}}}, 0x0F, false, false});
  both.setup.settings = kPartitions;
  both.check = ExpectTiLayout;
  rows.push_back(both);
  // Image 1 of 24 blocks leaves one block of padding for two bad ones.
  SchemeRow full = PatternRow(g, {"image_padding_full", {{{}, {1, 2}, {}, {}}}, 0x0F, false, false});
  full.setup.settings = kPartitions;
  full.setup.settings["TI Partition: 1st Image Code Size (blocks)"] = 24;
  full.setup.report_policy = sim::ReportPolicy::kStop;
  full.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
  rows.push_back(full);
  return rows;
}

const bool kRows = RegisterScheme(141, Rows());

}  // namespace
}  // namespace bbm_test::monahans
