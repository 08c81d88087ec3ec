// Bench rows of "Multiple Partition Uboot": the generic partition layout below the table
// area, each chip's table pair in the last two blocks naming its listed bad blocks, and a
// chip with a bad block among the last four reported failing.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"
#include "mpf/QmpRows.h"
#include "schemes/bbt/LinBBT.h"

namespace bbm_test {
namespace {

constexpr uint32_t kBlocks = 64;
const std::vector<Partition> kPartitions{{0, 19, 12}, {20, 43, 16}, {44, 59, 8}};

bool TableBlockBad(const SchemeRow& row) {
  for (const std::vector<uint32_t>& bad : row.setup.bad)
    for (uint32_t b : bad)
      if (b >= kBlocks - 2) return true;
  return false;
}

// Each active chip's tables in page 0 of its last two blocks: descriptor, and a 00 pair
// for every listed bad block; the tables' other pages erased.
void ExpectTables(SchemeBench& bench) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (const LinBBT::TABLE_E table : {LinBBT::BBT_MIRROR, LinBBT::BBT_MAIN}) {
      const uint32_t block = table == LinBBT::BBT_MAIN ? kBlocks - 1 : kBlocks - 2;
      const std::vector<uint8_t>* page = bench.Flash(d).Page(block, 0);
      ASSERT_TRUE(page) << "DUT" << d << " block " << block;
      EXPECT_EQ(Bytes(page->data(), 512, 4), Bytes(LinBBT::Signature(table), 0, 4));
      for (uint32_t b = 0; b < kBlocks; ++b) {
        const bool listed = std::count(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end(), b) != 0;
        EXPECT_EQ(((*page)[b >> 2] >> (2 * (b & 3))) & 3u, listed ? 0u : 3u) << "DUT" << d << " block " << b;
      }
      const std::vector<uint8_t>* other = bench.Flash(d).Page(block, 1);
      ASSERT_TRUE(other);
      EXPECT_EQ(*other, std::vector<uint8_t>(other->size(), 0xFF));
    }
  }
}

std::vector<SchemeRow> Rows() {
  // The layout oracle knows nothing of the table blocks: take them as a partition.
  std::vector<Partition> with_tables = kPartitions;
  with_tables.push_back({kBlocks - 2, kBlocks - 1, 2});
  const auto layout = ExpectQmpLayout({with_tables, {}, {kBlocks - 2, kBlocks - 1}});
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(Imx2K(4))) {
    row.setup.settings = QmpSettings(kPartitions);
    if (row.outcome.kind == RowOutcome::Kind::kPasses && !row.waive_bad_block_writes) {
      // A chip's tables go into its last blocks whatever they are: the chip is reported.
      row.waive_bad_block_writes = TableBlockBad(row);
      const bool whole = !row.waive_bad_block_writes;
      row.check = [layout, whole](SchemeBench& bench) {
        ExpectTables(bench);
        if (whole) layout(bench);
      };
    }
    rows.push_back(row);
  }
  SchemeRow area = rows.front();
  area.name = "bad_block_in_table_area";
  area.setup.bad = {{{}, {}, {kBlocks - 3}, {}}};
  area.check = [layout](SchemeBench& bench) {
    layout(bench);
    const std::vector<std::string>& log = bench.Host().EventLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Device failed due to bad block in table area: skt:2 blkNum:61"), 1);
    bool reported = false;
    for (const auto& r : bench.Host().FailReports())
      reported = reported || (r.op == AlgorithmTypes::BB_SCAN && r.mask == 0x4 && r.address == 0 && r.data == 0);
    EXPECT_TRUE(reported);
  };
  rows.push_back(area);
  return rows;
}

const bool kRows = RegisterScheme(184, Rows());

}  // namespace
}  // namespace bbm_test
