// Bench rows of "Skip_MX31": Skip's layout for the body, the reserve above it left out, and
// each chip's top four good blocks holding the descriptor copy (pages 0-7, the scheme's own,
// patched for that chip) and the image's later pages; on 8-bit and 16-bit buses.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kTop = 4;

std::optional<uint32_t> Mx31Place(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  if (logical + kTop >= g.dev_blocks) return TopGood(bench, dut, g.dev_blocks - 1 - logical);
  if (logical + kTop >= g.dev_blocks - g.max_bad_blocks) return std::nullopt;
  return SkipPlace(bench, dut, logical);
}

void ExpectMx31Layout(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t top = g.dev_blocks - kTop;
  ExpectLayout(bench, Mx31Place, [top](uint32_t logical, uint32_t page) { return logical >= top && page < 8; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t logical = top; logical < g.dev_blocks; ++logical) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(*Mx31Place(bench, d, logical), 0);
      ASSERT_TRUE(page) << "DUT" << d << " copy in " << logical;
      EXPECT_EQ(Le32(page->data(), 0), 0x400DB1B1u);
      EXPECT_EQ(Le32(page->data(), 52), *SkipPlace(bench, d, top - g.max_bad_blocks)) << "DUT" << d;
      EXPECT_EQ(Le32(page->data(), 68), bench.Setup().bad[d].size()) << "DUT" << d;
    }
  }
}

std::vector<SchemeRow> Rows() {
  DescriptorFields fields;
  fields.words.fill(0xFF);
  fields.words[0] = 0;
  fields.blocks[0] = 3;
  std::vector<SchemeRow> rows;
  Geometry x16 = Imx2K(10);
  x16.bus_width = 16, x16.main_words = 1024, x16.spare_words = 32;
  for (const Geometry& g : {Imx2K(10), x16}) {
    for (SchemeRow row : SkipPatternRows(g, ExpectMx31Layout)) {
      if (g.bus_width == 16 && row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
      if (g.bus_width == 16) row.name = "x16_" + row.name;
      row.setup.image = DescriptorImage(g, {g.dev_blocks - kTop}, 16, fields);
      rows.push_back(row);
    }
  }
  return rows;
}

const bool kRows = RegisterScheme(134, Rows());

}  // namespace
}  // namespace bbm_test
