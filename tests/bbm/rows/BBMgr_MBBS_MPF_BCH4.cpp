// Bench rows of the BCH-4 multi-strategy scheme: a partition kept in place in groups of
// three, one skipping its bad blocks, and each chip's table pair on the top good blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

bool Bad(const SchemeBench& bench, uint32_t dut, uint32_t b) {
  const std::vector<uint32_t>& bad = bench.Setup().bad[dut];
  return std::find(bad.begin(), bad.end(), b) != bad.end();
}

// Blocks 0-8 in groups (data 0-5), blocks 9-48 skipping (data 9-38), tables on the two top
// good blocks of 60-63.
std::optional<uint32_t> Place(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  if (logical <= 8) return Bad(bench, dut, logical) ? std::nullopt : std::optional<uint32_t>(logical);
  if (logical >= 62) {
    uint32_t i = 63 - logical;
    for (uint32_t b = 64; b-- > 60;)
      if (!Bad(bench, dut, b) && i-- == 0) return b;
    return std::nullopt;
  }
  if (logical < 9 || logical > 48) return std::nullopt;
  uint32_t i = logical - 9;
  for (uint32_t b = 9; b <= 48; ++b)
    if (!Bad(bench, dut, b) && i-- == 0) return b;
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  std::map<std::string, uint32_t> settings{
      {"ALG_MBBS: Partition 0 Start", 0}, {"ALG_MBBS: Partition 0 Length", 6}, {"ALG_MBBS: Partition 0 Size", 9},
      {"ALG_MBBS: Partition 1 Start", 9}, {"ALG_MBBS: Partition 1 Length", 30}, {"ALG_MBBS: Partition 1 Size", 40}};
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(Imx2K(4))) {
    row.setup.settings = settings;
    if (row.outcome.kind == RowOutcome::Kind::kPasses && !row.waive_bad_block_writes)
      row.check = [](SchemeBench& bench) {
        ExpectLayout(bench, Place, [](uint32_t logical, uint32_t) { return logical >= 62; });
        for (uint32_t d = 0; d < 4; ++d) {
          if (!(bench.Setup().active_duts >> d & 1u)) continue;
          const std::optional<uint32_t> main = Place(bench, d, 63);
          if (!main) continue;
          const std::vector<uint8_t>* page = bench.Flash(d).Page(*main, 0);
          ASSERT_TRUE(page) << d;
          EXPECT_EQ((*page)[2104], 0x42) << d;
          for (uint32_t b : bench.Setup().bad[d]) EXPECT_EQ(((*page)[b >> 2] >> (2 * (b & 3))) & 3u, 0u) << b;
        }
      };
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(249, Rows());

}  // namespace
}  // namespace bbm_test
