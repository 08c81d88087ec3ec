// Bench rows of "ADI With QiFFS System": one block of boot code in the boot area, the image
// block for block from block 8 with replacements from the top of the chip, and on every
// DUT its map pages in the region's lowest good blocks, compared with the region as the
// file system must find it; two or three map blocks, 512-byte pages of an 8-bit bus and
// two patterns on 2048-byte pages of a 16-bit bus.
#include <gtest/gtest.h>

#include "schemes/xsr/BBMgr_QiFFS_ADI.h"
#include "xsr/XsrTestSupport.h"

namespace bbm_test {
namespace {

void ExpectAdiQiffsLayout(SchemeBench& bench) {
  ASSERT_NE(bench.Scheme(), nullptr);
  const auto& s = static_cast<const BBMgr_ADI_QiFFS&>(*bench.Scheme());
  const Geometry& g = bench.Setup().geometry;
  const uint32_t maps = s.m_MapBlkNum;
  const uint32_t slots = g.max_bad_blocks + maps;
  const uint32_t pages = (slots + 119) / 120;
  std::array<QiffsRegionRef, 4> refs;
  for (uint32_t d = 0; d < 4; ++d) refs[d] = QiffsRegionOf(g.dev_blocks, slots, maps, bench.Setup().bad[d]);
  const uint32_t image_area = s.m_ImageAreaBlks;
  ExpectLayout(
      bench,
      [&](const SchemeBench&, uint32_t d, uint32_t b) -> std::optional<uint32_t> {
        if (b < 8) return refs[d].boot[b];
        if (b >= image_area) return refs[d].map_blocks[b - image_area];
        const auto it = refs[d].replacement.find(b);
        return it == refs[d].replacement.end() ? b : it->second;
      },
      [&](uint32_t b, uint32_t) { return b >= image_area; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t m = 0; m < maps; ++m)
      for (uint32_t p = 0; p < g.pages_per_block; ++p) {
        const std::vector<uint8_t> want = p < pages ? QiffsMapPageRef(refs[d], m, p, pages, g.PageBytes(),
                                                                      g.main_words * g.bus_width / 8)
                                                    : Ff(g.PageBytes());
        EXPECT_EQ(OnChip(bench, d, refs[d].map_blocks[m], p), want) << "DUT" << d << " map " << m << " page " << p;
      }
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const std::pair<const char*, uint32_t> versions[] = {{"", 0}, {"k3_", 3}};
  for (const auto& [prefix, version] : versions)
    for (SchemeRow row : SkipPatternRows(GbbmSmall(), ExpectAdiQiffsLayout)) {
      if (version && row.name != "none" && row.name != "run_near_end" && row.name != "per_dut_dut2_inactive") continue;
      row.name = prefix + row.name;
      row.setup.settings = {{"QiFFS Version", version}, {"BootCode SizeBlock", 1}};
      rows.push_back(row);
    }
  for (SchemeRow row : SkipPatternRows(Gbbm2K16(), ExpectAdiQiffsLayout)) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
    row.name = "x16_2K_" + row.name;
    row.setup.settings = {{"QiFFS Version", 0}, {"BootCode SizeBlock", 1}};
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(163, Rows());

}  // namespace
}  // namespace bbm_test
