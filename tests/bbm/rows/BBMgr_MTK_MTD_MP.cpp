// Bench rows of "MTK_MTD_MP" (213): 256-byte blocks; partitions at blocks 0 (16 blocks
// of data), 24 (20) and 48 (8).
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"

namespace bbm_test {
namespace {

struct Mtd {
  uint32_t phys;
  uint32_t data_start;
  uint32_t blocks;
};
constexpr Mtd kParts[] = {{0, 0, 16}, {24, 16, 20}, {48, 36, 8}};

// Image block b of a partition on the DUT's good block number phys + (b - data start),
// counted from block 0.
void ExpectMtdLayout(SchemeBench& bench) {
  ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
    std::vector<uint32_t> good;
    for (uint32_t b = 0; b < 64; ++b)
      if (!bad.count(b)) good.push_back(b);
    for (const Mtd& p : kParts)
      for (uint32_t i = 0; i < p.blocks; ++i) {
        const uint32_t phys = good.at(p.phys + i);
        expected.insert(phys);
        EXPECT_EQ(bench.ImageBlockIn(d, phys), p.data_start + i) << "DUT" << d << " block " << phys;
      }
  });
}

std::vector<SchemeRow> Rows() {
  const Geometry g;
  const uint32_t block_bytes = g.main_words * g.bus_width / 8 * g.pages_per_block;
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectMtdLayout);
  for (SchemeRow& row : rows)
    for (uint32_t n = 0; n < 3; ++n) {
      row.setup.settings[SettingName("Partition ", n, " Physical Start")] = kParts[n].phys * block_bytes;
      row.setup.settings[SettingName("Partition ", n, " Data Size")] = kParts[n].blocks * block_bytes;
    }
  return rows;
}

const bool kRows = RegisterScheme(213, Rows());

}  // namespace
}  // namespace bbm_test
