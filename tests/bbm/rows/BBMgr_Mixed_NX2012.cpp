// Bench rows of "BBM Mixed NX2012": every block in place (a bad one written nowhere, its
// writes waived: the scheme relocates nothing), blocks 1 to 3 the scheme's own with the
// boot header in page 0 and the image's pages one down.
#include <gtest/gtest.h>

#include <set>

#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

void ExpectNx2012Layout(SchemeBench& bench) {
  ExpectLayout(
      bench,
      [](const SchemeBench&, uint32_t, uint32_t logical) -> std::optional<uint32_t> { return logical; },
      [](uint32_t logical, uint32_t) { return logical >= 1 && logical <= 3; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    for (uint32_t b = 1; b <= 3; ++b) {
      const std::vector<uint8_t>* header = bench.Flash(d).Page(b, 0);
      if (bad.count(b)) {
        EXPECT_EQ(header, nullptr) << "DUT" << d << " block " << b;
        continue;
      }
      ASSERT_TRUE(header) << "DUT" << d << " block " << b;
      EXPECT_EQ(Le32(header->data(), 0), 0xA1ACED00u);
      EXPECT_EQ(Le32(header->data(), 12), b - 1);
      const std::vector<uint8_t>* moved = bench.Flash(d).Page(b, 1);
      ASSERT_TRUE(moved);
      EXPECT_EQ(Bytes(moved->data(), 0, 2112), Bytes(ImagePage(bench, b, 0), 0, 2112));
    }
  }
}

std::vector<SchemeRow> Rows() {
  // A bad block 0 to 3 translates to all ones, which a Read then reaches: the rows keep
  // blocks 0 to 3 good (the unit tests take the bad ones).
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(Imx2K(8), ExpectNx2012Layout)) {
    bool boot_bad = false;
    for (const auto& bad : row.setup.bad)
      for (uint32_t b : bad) boot_bad = boot_bad || b <= 3;
    if (boot_bad) continue;
    row.setup.settings = {{"MON: Number of Reserved blocks", 16}};
    row.waive_bad_block_writes = true;
    rows.push_back(row);
  }
  SchemeRow spread = PatternRow(Imx2K(8), {"spread", {{{7, 30}, {}, {4, 40, 47}, {20}}}, 0x0F, false, false});
  spread.setup.settings = {{"MON: Number of Reserved blocks", 16}};
  spread.waive_bad_block_writes = true;
  spread.check = ExpectNx2012Layout;
  rows.push_back(spread);
  return rows;
}

const bool kRows = RegisterScheme(287, Rows());

}  // namespace
}  // namespace bbm_test::monahans
