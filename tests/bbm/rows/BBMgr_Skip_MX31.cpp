// Bench rows of "Skip_MX31": Skip's layout for the body, the reserve above it left out, and
// each chip's top four good blocks holding the descriptor copy (pages 0-7, the scheme's own,
// patched for that chip) and the image's later pages; on 8-bit and 16-bit buses.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kTop = 4;

// The reserve above the body is never selected.
std::optional<uint32_t> Mx31Place(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  return ImxPlace(bench, dut, logical, kTop, g.dev_blocks - g.max_bad_blocks - kTop);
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
  return ImxPatternRows(Imx2K(10), ExpectMx31Layout, [fields](SchemeRow& row) {
    row.setup.image = DescriptorImage(row.setup.geometry, {row.setup.geometry.dev_blocks - kTop}, 16, fields);
  });
}

const bool kRows = RegisterScheme(134, Rows());

}  // namespace
}  // namespace bbm_test
