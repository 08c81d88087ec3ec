#include "QmpRows.h"

#include <gtest/gtest.h>

#include <optional>

namespace bbm_test {

Geometry QmpGeometry() {
  Geometry g;
  g.main_words = 256;
  g.spare_words = 8;
  return g;
}

std::function<void(SchemeBench&)> ExpectQmpLayout(QmpLayout layout) {
  return [layout](SchemeBench& bench) {
    const auto physical = [&](uint32_t t) { return layout.physical ? layout.physical(t) : t; };
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
      std::set<uint32_t> expected_blocks;
      std::set<uint32_t> homeless;
      for (const Partition& p : layout.partitions) {
        if (p.start == 0xFFFFFFFFu) continue;
        std::vector<uint32_t> good;
        for (uint32_t t = p.start; t <= p.end; ++t)
          if (!bad.count(physical(t))) good.push_back(physical(t));
        for (uint32_t i = 0; i < p.length; ++i) {
          const uint32_t logical = p.start + i;
          if (i >= good.size()) {
            homeless.insert(logical);
            continue;
          }
          if (layout.own_page0.count(logical))
            EXPECT_EQ(bench.Flash(d).Owner(good[i]), logical) << "DUT" << d << " block " << good[i];
          else
            EXPECT_EQ(bench.ImageBlockIn(d, good[i]), logical) << "DUT" << d << " block " << good[i];
          expected_blocks.insert(good[i]);
        }
      }
      for (uint32_t b : bench.Flash(d).WrittenBlocks()) {
        EXPECT_TRUE(expected_blocks.count(b)) << "DUT" << d << " block " << b << " written";
        const std::optional<uint32_t> owner = bench.Flash(d).Owner(b);
        EXPECT_FALSE(owner && homeless.count(*owner)) << "DUT" << d << " block " << b;
      }
    }
  };
}

std::vector<SchemeRow> QmpRows(const Geometry& g, const QmpSettingsOf& settings, const std::set<uint32_t>& own_page0) {
  const auto settings_of = [&](const std::vector<Partition>& partitions) {
    return settings ? settings(partitions) : QmpSettings(partitions);
  };
  // Reserves of 8 blocks, so that no standard pattern runs a partition short.
  const std::vector<Partition> partitions{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectQmpLayout({partitions, {}, own_page0}));
  for (SchemeRow& row : rows) row.setup.settings = settings_of(partitions);

  // A partition of two reserve blocks and three bad blocks on DUT 1: its last data
  // block has no block there, whatever the host answers to the report.
  const std::vector<Partition> tight{{0, 9, 8}, {10, 63, 40}};
  for (sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    SchemeRow row;
    row.name = policy == sim::ReportPolicy::kGoOn ? "short_partition" : "short_partition_host_stops";
    row.setup.geometry = g;
    row.setup.settings = settings_of(tight);
    row.setup.bad[1] = {2, 3, 4};
    row.setup.report_policy = policy;
    row.check = ExpectQmpLayout({tight, {}, own_page0});
    rows.push_back(row);
  }

  const std::vector<Partition> adjacent{{0, 31, 32}, {32, 63, 32}};
  SchemeRow row;
  row.name = "adjacent_full_partitions";
  row.setup.geometry = g;
  row.setup.settings = settings_of(adjacent);
  row.check = ExpectQmpLayout({adjacent, {}, own_page0});
  rows.push_back(row);
  return rows;
}

}  // namespace bbm_test
