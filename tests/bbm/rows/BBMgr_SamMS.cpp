// Bench rows of "Samsung Windows CE style" on a 16-bit device: the image shifted by one page
// into every chip's blocks (bad ones replaced), its first page and the chip's table in the
// table block.
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

Geometry CeRowDevice() {
  Geometry g;
  g.main_words = 256;
  g.spare_words = 8;
  return g;
}

// Logical page p of block a holds image page a x P + p + 1; the table block's page 0 the
// image's first page and its others the table, whose count is the chip's.
void ExpectShifted(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t table_block = g.dev_blocks - g.max_bad_blocks - 1;
  const uint32_t bytes = g.PageBytes();
  const std::vector<uint8_t>& image = bench.Image();
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t a = 0; a < bench.Scheme()->NumBlocksProgGet(); ++a) {
      if (!bench.Host().Selected(1, a)) continue;
      uint32_t phys[4];
      bench.Scheme()->BlockNumTranslate(a, phys);
      for (uint32_t p = 0; p < g.pages_per_block; ++p) {
        const std::vector<uint8_t>* page = bench.Flash(d).Page(phys[d], p);
        ASSERT_TRUE(page) << "DUT" << d << " logical " << a << " page " << p;
        const std::size_t n = a == table_block ? (p == 0 ? 0 : SIZE_MAX) : (std::size_t{a} * g.pages_per_block + p + 1);
        if (n == SIZE_MAX) continue;
        const std::size_t at = n * bytes;
        if (at + bytes > image.size()) continue;
        EXPECT_EQ(*page, std::vector<uint8_t>(image.begin() + at, image.begin() + at + bytes))
            << "DUT" << d << " logical " << a << " page " << p;
      }
    }
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(CeRowDevice())) {
    if (row.check) row.check = ExpectShifted;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(16, Rows());

}  // namespace
}  // namespace bbm_test
