// Bench rows of "Orlvane RBA style": every image block on its own block or at the end of
// its chain of replacements (E - rank, without skipping), the header and list pages of
// block 0 the scheme's own, each chip's list at the start of page 30.
#include <gtest/gtest.h>

#include <algorithm>

#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

constexpr uint32_t kReserved = 16;

// 64 blocks of 32 pages of 512 + 16 bytes, at most 6 bad.
Geometry Orl512() {
  Geometry g = Byte512();
  g.dev_blocks = g.img_blocks = 64;
  g.max_bad_blocks = 6;
  return g;
}

std::vector<uint32_t> Listed(const SchemeBench& bench, uint32_t dut) {
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  if (bad.size() > bench.Setup().geometry.max_bad_blocks) bad.resize(bench.Setup().geometry.max_bad_blocks);
  return bad;
}

std::optional<uint32_t> ChainEnd(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const std::vector<uint32_t> bad = Listed(bench, dut);
  uint32_t b = logical;
  for (auto it = std::find(bad.begin(), bad.end(), b); it != bad.end(); it = std::find(bad.begin(), bad.end(), b))
    b = bench.Setup().geometry.dev_blocks - 1 - static_cast<uint32_t>(it - bad.begin());
  return b;
}

void ExpectOrlvaneLayout(SchemeBench& bench) {
  ExpectLayout(bench, ChainEnd, [](uint32_t logical, uint32_t page) { return logical == 0 && (page == 0 || page == 30); });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::vector<uint32_t> bad = Listed(bench, d);
    const std::vector<uint8_t>* list = bench.Flash(d).Page(*ChainEnd(bench, d, 0), 30);
    ASSERT_TRUE(list) << "DUT" << d;
    for (uint32_t j = 0; j < bad.size(); ++j)
      EXPECT_EQ(Le32(list->data(), 4 * j), bad[j] << 16 | (63 - j)) << "DUT" << d << " entry " << j;
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Orl512(), ExpectOrlvaneLayout);
  for (SchemeRow& row : rows) {
    row.setup.settings = {{"Orl: Manufactory ID", 0x98}, {"Orl: Device ID", 0x75}, {"Orl: Number of Reserved blocks", kReserved}};
  }
  return rows;
}

const bool kRows = RegisterScheme(222, Rows());

}  // namespace
}  // namespace bbm_test::monahans
