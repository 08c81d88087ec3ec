// Bench rows of "Skip with WKT": Skip's layout for the body, the last four image blocks on
// each chip's top good blocks, their page 0 the scheme's own with the chip's bad-block
// count in it; reading stops before them.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> WktPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const uint32_t n = bench.Scheme()->NumBlocksProgGet();
  return logical + 4 < n ? SkipPlace(bench, dut, logical) : TopGood(bench, dut, n - 1 - logical);
}

void ExpectWktLayout(SchemeBench& bench) {
  const uint32_t n = bench.Scheme()->NumBlocksProgGet();
  ExpectLayout(bench, WktPlace, [n](uint32_t logical, uint32_t page) { return logical + 4 >= n && page == 0; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t logical = n - 4; logical < n; ++logical) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(*WktPlace(bench, d, logical), 0);
      ASSERT_TRUE(page) << "DUT" << d << " descriptor of " << logical;
      EXPECT_EQ(Le32(page->data(), 68), bench.Setup().bad[d].size()) << "DUT" << d;
    }
  }
}

const bool kRows = RegisterScheme(84, SkipPatternRows(Imx2K(4), ExpectWktLayout));

}  // namespace
}  // namespace bbm_test
