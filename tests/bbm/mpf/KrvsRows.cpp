#include "KrvsRows.h"

#include <gtest/gtest.h>

#include <set>

#include "PartitionTestSupport.h"

namespace bbm_test {
namespace {

// In any order and with a hole; reserves of 8 blocks, so that no standard pattern runs a
// partition short.
const std::vector<Partition> kPartitions{{20, 43, 16}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {0, 19, 12}, {44, 63, 12}};

// On each active DUT: data block i of a partition in the partition's i-th good block,
// logical block 0 carrying the list page (page 0) and the status page (page 3), nothing
// else written.
std::function<void(SchemeBench&)> ExpectKrvsLayout(std::vector<Partition> partitions) {
  return [partitions](SchemeBench& bench) {
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
      for (const Partition& p : partitions) {
        if (p.start == 0xFFFFFFFFu) continue;
        std::vector<uint32_t> good;
        for (uint32_t b = p.start; b <= p.end; ++b)
          if (!bad.count(b)) good.push_back(b);
        for (uint32_t i = 0; i < p.length && i < good.size(); ++i) {
          const uint32_t logical = p.start + i;
          expected.insert(good[i]);
          EXPECT_EQ(bench.Flash(d).Owner(good[i]), logical) << "DUT" << d << " block " << good[i];
          if (logical != 0) {
            EXPECT_EQ(bench.ImageBlockIn(d, good[i]), logical) << "DUT" << d << " block " << good[i];
            continue;
          }
          const std::vector<uint8_t>* list = bench.Flash(d).Page(good[i], 0);
          const std::vector<uint8_t>* status = bench.Flash(d).Page(good[i], 3);
          ASSERT_TRUE(list && status) << "DUT" << d;
          EXPECT_EQ(std::vector<uint8_t>(list->begin(), list->begin() + 4),
                    (std::vector<uint8_t>{0xBA, 0xDD, 0xB1, 0x0C}));
          EXPECT_EQ(std::string(status->begin(), status->begin() + 4), "STAT");
        }
      }
    });
  };
}

}  // namespace

std::map<std::string, uint32_t> KrvsSettings(const std::vector<Partition>& used) {
  std::map<std::string, uint32_t> settings = QmpSettings(used);
  for (uint32_t n = 1; n <= 16; ++n) {
    std::string name = "QMP Partition ";
    name += std::to_string(n);
    name += " Attribute";
    settings[name] = 0;
  }
  return settings;
}

Geometry KrvsGeometry() {
  Geometry g;
  g.bus_width = 8;
  g.main_words = 2048;
  g.spare_words = 64;
  return g;
}

std::vector<SchemeRow> KrvsRows() {
  const Geometry g = KrvsGeometry();
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectKrvsLayout(kPartitions));
  for (SchemeRow& row : rows) row.setup.settings = KrvsSettings(kPartitions);

  // Three bad blocks against a reserve of two on DUT 1: its last data block of that
  // partition has no block there, whatever the host answers to the report.
  const std::vector<Partition> tight{{0, 9, 8}, {10, 63, 40}};
  SchemeRow row;
  row.name = "short_partition";
  row.setup.geometry = g;
  row.setup.settings = KrvsSettings(tight);
  row.setup.bad[1] = {2, 3, 4};
  row.check = ExpectKrvsLayout(tight);
  AddUnderBothAnswers(rows, row, false);
  return rows;
}

}  // namespace bbm_test
