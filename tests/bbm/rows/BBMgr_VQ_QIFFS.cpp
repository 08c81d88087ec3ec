// Bench rows of "MTK_MTD_MP" (QiFFS, scheme 214): the image up to the reserved region block
// for block, bad blocks replaced from the top of the chip, the two map blocks at the
// region's start; the image ends with the two map blocks, as the scheme asks.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "gbbm/GbbmTestSupport.h"
#include "schemes/xsr/BBMgr_VQ_QIFFS.h"

namespace bbm_test {
namespace {

void ExpectQiffsLayout(SchemeBench& bench) {
  ASSERT_NE(bench.Scheme(), nullptr);
  const Geometry& g = bench.Setup().geometry;
  auto& s = static_cast<BBMgr_VQ_QIFFS&>(*bench.Scheme());
  const uint32_t region = g.dev_blocks - g.max_bad_blocks - 2;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    std::set<uint32_t> taken{s.m_Map_PhyBlk_1[d], s.m_Map_PhyBlk_2[d]};
    EXPECT_EQ(taken.size(), 2u) << "DUT" << d;
    for (uint32_t b : taken) EXPECT_TRUE(b >= region && !bad.count(b)) << "DUT" << d << " map block " << b;
    for (uint32_t b = 0; b < region; ++b) {
      uint32_t phys[4];
      s.BlockNumTranslate(b, phys);
      if (!bad.count(b)) {
        EXPECT_EQ(phys[d], b) << "DUT" << d;
      } else {
        EXPECT_TRUE(phys[d] >= region && !bad.count(phys[d])) << "DUT" << d << " " << b << " -> " << phys[d];
        EXPECT_TRUE(taken.insert(phys[d]).second) << "DUT" << d << " " << phys[d] << " taken twice";
      }
      for (uint32_t p = 0; p < g.pages_per_block; ++p) {
        const std::vector<uint8_t>* page = bench.Flash(d).Page(phys[d], p);
        ASSERT_TRUE(page) << "DUT" << d << " logical " << b << " page " << p;
        EXPECT_EQ(std::memcmp(page->data(), ImagePage(bench, b, p), g.PageBytes()), 0) << "DUT" << d << " " << b;
      }
    }
    const std::vector<uint8_t>* map = bench.Flash(d).Page(s.m_Map_PhyBlk_2[d], 0);
    ASSERT_TRUE(map) << "DUT" << d;
    EXPECT_EQ(Bytes(map->data(), 0, 5), (std::vector<uint8_t>{0x0E, 0xC7, 0xB3, 0x5D, 0x01})) << "DUT" << d;
  }
}

std::vector<SchemeRow> Rows() {
  Geometry g = GbbmSmall();
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectQiffsLayout);
  for (SchemeRow& row : rows) row.setup.image_blocks = g.dev_blocks - g.max_bad_blocks;
  return rows;
}

const bool kRows = RegisterScheme(214, Rows());

}  // namespace
}  // namespace bbm_test
