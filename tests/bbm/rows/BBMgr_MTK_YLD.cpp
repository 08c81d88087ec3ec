// Bench rows of "YLD NAND Training": the image block for block from block 0, bad blocks
// below the pool replaced by its good blocks in list order, the image's last two blocks in
// each DUT's last two good blocks with the next free pool block and the bit-mask table
// patched in; on 512-byte pages and on 2048-byte pages of a 16-bit bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "bbt/ImxTestSupport.h"
#include "gbbm/GbbmTestSupport.h"
#include "schemes/gbbm/BBMgr_MTK_YLD.h"

namespace bbm_test {
namespace {

// The pool is the bad-block budget; the bit mask covers the device.
std::map<std::string, uint32_t> YldSettings(const Geometry& g) {
  return {{"Bad Block Table Size", g.max_bad_blocks}, {"Bit Mask Table Size", g.dev_blocks / 8}};
}

void ExpectYldLayout(SchemeBench& bench) {
  ASSERT_NE(bench.Scheme(), nullptr);
  const Geometry& g = bench.Setup().geometry;
  auto& s = static_cast<BBMgr_MTK_YLD&>(*bench.Scheme());
  const uint32_t pool = g.dev_blocks - g.max_bad_blocks - 2;
  // The tables are written in the little-endian view of the bus word.
  const uint32_t flip = g.bus_width == 16 ? 1 : 0;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::vector<uint32_t>& listed = bench.Setup().bad[d];
    const std::set<uint32_t> bad(listed.begin(), listed.end());
    const std::array<uint32_t, 2> tables{*TopGood(bench, d, 0), *TopGood(bench, d, 1)};
    std::set<uint32_t> taken(tables.begin(), tables.end());
    uint32_t next = pool;
    for (uint32_t b = 0; b < g.dev_blocks; ++b) {
      const bool table = b >= g.dev_blocks - 2;
      if (b >= pool && !table) continue;
      const uint32_t phys = Translate(bench, b)[d];
      if (table) {
        EXPECT_EQ(phys, tables[g.dev_blocks - 1 - b]) << "DUT" << d << " table block " << b;
      } else if (!bad.count(b)) {
        EXPECT_EQ(phys, b) << "DUT" << d;
      } else {
        EXPECT_TRUE(phys >= pool && phys < tables[1] && !bad.count(phys)) << "DUT" << d << " " << b << " -> " << phys;
        EXPECT_TRUE(taken.insert(phys).second) << "DUT" << d << " " << phys << " taken twice";
        next = std::max(next, phys + 1);
      }
      for (uint32_t p = 0; p < g.pages_per_block; ++p) {
        const std::vector<uint8_t>* page = bench.Flash(d).Page(phys, p);
        ASSERT_TRUE(page) << "DUT" << d << " logical " << b << " page " << p;
        // The budget is below half a page: the bad-block table is page 4 alone.
        const bool patched = table && (p == 0 || p == 3 || p == 4);
        if (!patched) {
          EXPECT_EQ(std::memcmp(page->data(), ImagePage(bench, b, p), g.PageBytes()), 0) << "DUT" << d << " " << b;
        }
      }
      if (!table) continue;
      const std::vector<uint8_t>& page0 = *bench.Flash(d).Page(phys, 0);
      EXPECT_EQ(page0[12 ^ flip] | page0[13 ^ flip] << 8, static_cast<int>(next)) << "DUT" << d << " table " << b;
      const std::vector<uint8_t>& page3 = *bench.Flash(d).Page(phys, 3);
      for (uint32_t x = 0; x < pool; ++x)
        EXPECT_EQ(page3[(x >> 3) ^ flip] >> (x & 7) & 1, bad.count(x) ? 0 : 1) << "DUT" << d << " mask bit " << x;
    }
    EXPECT_EQ(s.m_NextFreeBlk[d], next) << "DUT" << d;
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const Geometry small = GbbmSmall();
  for (SchemeRow row : SkipPatternRows(small, ExpectYldLayout)) {
    row.setup.settings = YldSettings(small);
    rows.push_back(row);
  }
  const Geometry wide = Gbbm2K16();
  for (SchemeRow row : SkipPatternRows(wide, ExpectYldLayout)) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive" && row.name != "run_near_end") continue;
    row.name = "x16_2K_" + row.name;
    row.setup.settings = YldSettings(wide);
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(148, Rows());

}  // namespace
}  // namespace bbm_test
