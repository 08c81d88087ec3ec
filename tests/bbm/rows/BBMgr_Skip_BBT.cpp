// Bench rows of "Skip BBT": Skip's layout with logical block 0 the scheme's own, and the
// table on each chip naming where every image block went.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

void ExpectTableMatchesTheChip(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t per_page = g.main_words * g.bus_width / 8 / 2;
  const uint32_t n = g.dev_blocks - g.max_bad_blocks;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::optional<uint32_t> table = SkipPlace(bench, d, 0);
    ASSERT_TRUE(table);
    const uint32_t end = n - static_cast<uint32_t>(bench.Setup().bad[d].size());
    for (uint32_t i = 0; i < n; ++i) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(*table, i / per_page);
      ASSERT_TRUE(page) << "DUT" << d << " table page " << i / per_page;
      const uint16_t entry = LoadBE16(page->data() + 2 * (i % per_page));
      if (i < end)
        EXPECT_EQ(entry, SkipPlace(bench, d, i)) << "DUT" << d << " entry " << i;
      else
        EXPECT_EQ(entry, 0xFFFF) << "DUT" << d << " entry " << i;
    }
  }
}

const bool kRows = RegisterScheme(247, SkipRowsWithOwnPages(
        Geometry{}, [](uint32_t logical, uint32_t) { return logical == 0; }, ExpectTableMatchesTheChip));

}  // namespace
}  // namespace bbm_test
