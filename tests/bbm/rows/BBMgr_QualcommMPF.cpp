// Bench rows of "Qualcomm Multiple Partition style": every chip carries each partition's
// data on the partition's own good blocks, in order, and nothing outside them.
#include <gtest/gtest.h>

#include <set>

#include "SchemeRows.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {
namespace {

// 64 blocks of 4 pages, 512 main bytes: a page size the scheme takes.
Geometry QmpGeometry() {
  Geometry g;
  g.main_words = 256;
  g.spare_words = 8;
  return g;
}

// Reserves of 8 blocks, so that no standard pattern runs a partition short.
const std::vector<Partition> kPartitions{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};

// On each active DUT, data block i of a partition lies in the partition's i-th good
// block; a data block without one lies nowhere; no other block is written.
std::function<void(SchemeBench&)> ExpectQmpLayout(std::vector<Partition> partitions) {
  return [partitions](SchemeBench& bench) {
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
      std::set<uint32_t> expected_blocks;
      std::set<uint32_t> homeless;
      for (const Partition& p : partitions) {
        std::vector<uint32_t> good;
        for (uint32_t b = p.start; b <= p.end; ++b)
          if (!bad.count(b)) good.push_back(b);
        for (uint32_t i = 0; i < p.length; ++i) {
          if (i >= good.size()) {
            homeless.insert(p.start + i);
            continue;
          }
          EXPECT_EQ(bench.ImageBlockIn(d, good[i]), p.start + i) << "DUT" << d << " block " << good[i];
          expected_blocks.insert(good[i]);
        }
      }
      for (uint32_t b : bench.Flash(d).WrittenBlocks()) {
        EXPECT_TRUE(expected_blocks.count(b)) << "DUT" << d << " block " << b << " written";
        const std::optional<uint32_t> logical = bench.ImageBlockIn(d, b);
        EXPECT_FALSE(logical && homeless.count(*logical)) << "DUT" << d << " block " << b;
      }
    }
  };
}

std::vector<SchemeRow> QmpRows() {
  const Geometry g = QmpGeometry();
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectQmpLayout(kPartitions));
  for (SchemeRow& row : rows) row.setup.settings = QmpSettings(kPartitions);

  // A partition of two reserve blocks and three bad blocks on DUT 1: its last data
  // block has no block there, whatever the host answers to the report.
  const std::vector<Partition> tight{{0, 9, 8}, {10, 63, 40}};
  for (sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    SchemeRow row;
    row.name = policy == sim::ReportPolicy::kGoOn ? "short_partition" : "short_partition_host_stops";
    row.setup.geometry = g;
    row.setup.settings = QmpSettings(tight);
    row.setup.bad[1] = {2, 3, 4};
    row.setup.report_policy = policy;
    row.check = ExpectQmpLayout(tight);
    rows.push_back(row);
  }

  SchemeRow adjacent;
  adjacent.name = "adjacent_full_partitions";
  adjacent.setup.geometry = g;
  adjacent.setup.settings = QmpSettings({{0, 31, 32}, {32, 63, 32}});
  adjacent.check = ExpectQmpLayout({{0, 31, 32}, {32, 63, 32}});
  rows.push_back(adjacent);
  return rows;
}

const bool kRows = RegisterScheme(26, QmpRows());

}  // namespace
}  // namespace bbm_test
