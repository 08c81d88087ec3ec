#include "SkipPartitionTableRows.h"

#include <gtest/gtest.h>

#include <set>

#include "PartitionTestSupport.h"

namespace bbm_test {
namespace {

// 64 blocks: system area 0..7, table partition 8..39, its reserve up to the free area at
// 48. Six bad blocks move the last pair to at most block 59.
const SpwtAreas kAreas{8, 32, 12, 16};

// On each active DUT: logical pair k, k + 1 of the table partition and its reserve on the
// next physical pair from T with neither block bad, none past the device; the table
// blocks' first page carrying the pair's own block; nothing else written.
std::function<void(SchemeBench&)> ExpectPairLayout(SpwtAreas a) {
  return [a](SchemeBench& bench) {
    const uint32_t count = ProgrammedBlocks(bench);
    const uint32_t dev_blocks = bench.Setup().geometry.dev_blocks;
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
      uint32_t j = a.table_start;
      for (uint32_t k = a.table_start; k < count; k += 2, j += 2) {
        while (bad.count(j) || bad.count(j + 1)) j += 2;
        for (uint32_t i = 0; i < 2 && k + i < count && j + i < dev_blocks; ++i) {
          const uint32_t block = j + i;
          EXPECT_EQ(bench.Flash(d).Owner(block), k + i) << "DUT" << d << " block " << block;
          if (k + i >= a.table_start + 8) {
            EXPECT_EQ(bench.ImageBlockIn(d, block), k + i) << "DUT" << d << " block " << block;
          } else if (const std::vector<uint8_t>* page = bench.Flash(d).Page(block, 0)) {
            EXPECT_EQ((*page)[1804] | (*page)[1805] << 8, static_cast<int>(j)) << "DUT" << d << " block " << block;
          }
          expected.insert(block);
        }
      }
    });
  };
}

}  // namespace

Geometry TablePageGeometry(uint32_t blocks, uint32_t pages_per_block) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = pages_per_block;
  g.bus_width = 8;
  g.main_words = 4096;
  g.spare_words = 128;
  return g;
}

std::map<std::string, uint32_t> SpwtSettings(const SpwtAreas& a) {
  return {{"SPWT:Table Partition Start Block", a.table_start},
          {"SPWT:Table Partition Block Number", a.table_blocks},
          {"SPWT:Data Partition Start Block", a.data_start},
          {"SPWT:Free Block Numer", a.free_blocks}};
}

std::vector<SchemeRow> SpwtRows() {
  const Geometry g = TablePageGeometry(64, 4);
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectPairLayout(kAreas));
  for (SchemeRow& row : rows) row.setup.settings = SpwtSettings(kAreas);

  // Three bad pairs on DUT 1 push the end of a table partition that fills the device up
  // to its free area past the end: reported, and those blocks get no data there.
  const SpwtAreas full{8, 52, 12, 4};
  SchemeRow past;
  past.name = "table_partition_past_device";
  past.setup.geometry = g;
  past.setup.settings = SpwtSettings(full);
  past.setup.bad[1] = {20, 30, 41};
  past.check = ExpectPairLayout(full);
  rows.push_back(past);
  return rows;
}

}  // namespace bbm_test
