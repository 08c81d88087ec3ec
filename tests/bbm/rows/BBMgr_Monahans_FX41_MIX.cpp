// Bench rows of "Monahans_FX41_MIX": the Monahans area's bad blocks on the pool at the
// chip's end, the FlashFX part's on its own reserved blocks (none of them bad here), the
// two map blocks and block 0's table page the scheme's own.
#include <gtest/gtest.h>

#include <set>

#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

constexpr uint32_t kMon = 6, kPool = 5;

// 512 blocks of 4 pages of 2048 + 64 bytes, at most 4 bad: the FlashFX part is 501 blocks
// with 11 reserved.
Geometry MixGeometry() {
  Geometry g = Imx2K(4);
  g.dev_blocks = g.img_blocks = 512;
  g.max_bad_blocks = 4;
  return g;
}

std::optional<uint32_t> MixPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  if (logical < kMon) {
    const auto r = PoolReplacements(bad, g.max_bad_blocks, g.dev_blocks);
    const auto it = r.find(logical);
    return it == r.end() ? logical : it->second;
  }
  const uint32_t fx_last = g.dev_blocks - kPool - 1;  // as a chip block
  const uint32_t maps = const_cast<SchemeBench&>(bench).Scheme()->NumBlocksProgGet() - 2;
  if (logical >= maps) return fx_last - 1 + (logical - maps);
  uint32_t index = 0;
  for (uint32_t b : bad) {
    if (b < kMon || b > fx_last) continue;
    if (b == logical) return fx_last - 2 - index;
    ++index;
  }
  return logical;
}

void ExpectMixLayout(SchemeBench& bench) {
  const uint32_t maps = bench.Scheme()->NumBlocksProgGet() - 2;
  ExpectLayout(bench, MixPlace, [maps](uint32_t logical, uint32_t page) {
    return (logical == 0 && page == 3) || (logical >= maps && page == 0);
  });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::vector<uint8_t>* map = bench.Flash(d).Page(512 - kPool - 2, 0);
    ASSERT_TRUE(map) << "DUT" << d;
    EXPECT_EQ(Bytes(map->data(), 2048, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB}));
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  for (const BadPattern& p : {BadPattern{"none", {}, 0x0F, false, false},
                              BadPattern{"per_dut", {{{2}, {100, 300}, {}, {4, 200}}}, 0x0B, false, false}}) {
    SchemeRow row = PatternRow(MixGeometry(), p);
    row.setup.settings = {{"MON: Number of Reserved blocks", kPool}};
    row.check = ExpectMixLayout;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(236, Rows());

}  // namespace
}  // namespace bbm_test::monahans
