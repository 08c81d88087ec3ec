// Bench rows of "Skip_iMX51_2Kpage": Skip's layout over the blocks the partitions select (a
// body block that would land on a chip's tables gets nothing there), and each chip's table
// pair in page 0 of its top two good blocks, naming the chip's bad blocks; on 8-bit and
// 16-bit buses.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"
#include "schemes/bbt/Imx51Bch.h"

namespace bbm_test {
namespace {

constexpr uint32_t kTables = 2;

std::optional<uint32_t> TwoKPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  return ImxPlace(bench, dut, logical, kTables, g.dev_blocks - g.max_bad_blocks);
}

void ExpectTwoKLayout(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t first_table = g.dev_blocks - kTables;
  ExpectLayout(bench, TwoKPlace,
               [first_table](uint32_t logical, uint32_t page) { return logical >= first_table && page == 0; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t logical = first_table; logical < g.dev_blocks; ++logical) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(*TwoKPlace(bench, d, logical), 0);
      ASSERT_TRUE(page) << "DUT" << d << " table " << logical;
      std::vector<uint8_t> map(512, 0xFF);
      for (uint32_t b : bench.Setup().bad[d]) map[b >> 2] &= static_cast<uint8_t>(~(3u << (2 * (b & 3))));
      EXPECT_EQ(Bytes(page->data(), 0, 512), map) << "DUT" << d;
      EXPECT_EQ((*page)[512], logical + 1 == g.dev_blocks ? 0x42 : 0x31);
      std::vector<uint8_t> code(8);
      ECC_Skip_iMX51_8BYTE(page->data(), code.data());
      EXPECT_EQ(Bytes(page->data(), 520, 8), code);
    }
  }
}

std::map<std::string, uint32_t> OnePartition(const Geometry& g, uint32_t data_blocks) {
  const uint32_t block = g.pages_per_block * 2048;
  return {{"SMP Partition Number", 1},
          {"SMP Partition 1 Start", 0},
          {"SMP Partition 1 End", g.dev_blocks * block - 1},
          {"SMP Partition 1 Length", data_blocks * block}};
}

std::vector<SchemeRow> Rows() {
  // The data end where the budget cannot push them onto the tables.
  std::vector<SchemeRow> rows = ImxPatternRows(Imx2K(4), ExpectTwoKLayout, [](SchemeRow& row) {
    const Geometry& g = row.setup.geometry;
    row.setup.settings = OnePartition(g, g.dev_blocks - g.max_bad_blocks - kTables);
  });
  // Data up to the body's end and five bad blocks low on one chip: its last body block
  // lands on its mirror.
  SchemeRow full = rows.front();
  full.setup.settings = OnePartition(full.setup.geometry, 58);
  for (SchemeRow& row : OverlapRows(full, "body_on_tables", {{{}, {1, 2, 3, 4, 5}, {}, {}}},
                                    "BBT blocks overlap image blocks on Skt3", 1, 62, 62, ExpectTwoKLayout))
    rows.push_back(row);
  return rows;
}

const bool kRows = RegisterScheme(197, Rows());

}  // namespace
}  // namespace bbm_test
