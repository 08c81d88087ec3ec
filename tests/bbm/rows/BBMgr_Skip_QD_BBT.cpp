// Bench rows of "Skip_QD_BBT": Skip's layout below the pair, the pair on each chip's last
// two good blocks with their first two pages the scheme's own, and no image block on a
// table block. It refuses this build's device when it is built.
#include <gtest/gtest.h>

#include <set>

#include "ErrorCodes.h"
#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

// The i-th good block from the device end (0: the last).
std::optional<uint32_t> TopGood(const SchemeBench& bench, uint32_t dut, uint32_t i) {
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  for (uint32_t block = bench.Setup().geometry.dev_blocks; block-- > 0;)
    if (!bad.count(block) && i-- == 0) return block;
  return std::nullopt;
}

std::optional<uint32_t> PairPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  if (logical + 2 >= g.dev_blocks) return TopGood(bench, dut, g.dev_blocks - 1 - logical);
  if (logical >= g.dev_blocks - g.max_bad_blocks) return std::nullopt;
  const std::optional<uint32_t> place = SkipPlace(bench, dut, logical);
  const std::optional<uint32_t> bbt1 = TopGood(bench, dut, 1);
  if (place && bbt1 && *place >= *bbt1) return std::nullopt;
  return place;
}

void ExpectPairLayout(SchemeBench& bench) {
  const uint32_t dev = bench.Setup().geometry.dev_blocks;
  ExpectLayout(bench, PairPlace, [dev](uint32_t logical, uint32_t page) { return logical + 2 >= dev && page < 2; });
}

std::vector<SchemeRow> Rows() {
  Geometry g;
  g.dev_blocks = g.img_blocks = 32;
  g.bus_width = 8;
  g.main_words = 2048;
  g.spare_words = 64;
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectPairLayout);

  // Five bad blocks below the pair: the last image block lands on BBT1, which the host
  // lets pass or not.
  for (const sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    SchemeRow overlap;
    overlap.setup.geometry = g;
    overlap.setup.bad[1] = {1, 2, 3, 4, 5};
    overlap.setup.report_policy = policy;
    if (policy == sim::ReportPolicy::kStop) {
      overlap.name = "skip_area_on_bbt1_host_stops";
      overlap.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
    } else {
      overlap.name = "skip_area_on_bbt1";
      overlap.check = [](SchemeBench& bench) {
        ExpectPairLayout(bench);
        EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "BBT blocks overlap image blocks on Skt3"), 1u);
      };
    }
    rows.push_back(overlap);
  }
  return rows;
}

const bool kRows = RegisterScheme(227, Rows(), ExpectedAbort{ERR_RUNTIME, "Not supported NAND GEOMETRY "});

}  // namespace
}  // namespace bbm_test
