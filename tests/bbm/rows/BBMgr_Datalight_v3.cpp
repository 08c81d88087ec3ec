// Bench rows of "Datalight FlashFX Pro 3.0": the user area 1:1, each listed bad block on
// a free reserved block from the top down, the two map pages on the highest pair of good
// neighbouring reserved blocks; the map blocks' pages the scheme's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

struct Model {
  uint32_t map_block = 0;  // copy 0
  std::map<uint32_t, uint32_t> replacement;
};

Model ModelOf(const SchemeBench& bench, uint32_t dut) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t reserved = g.dev_blocks * 24 >> 10, rba = g.dev_blocks - reserved;
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  std::set<uint32_t> used;
  Model m{g.dev_blocks - 2, {}};
  for (uint32_t top = g.dev_blocks - 1; top > rba; --top)
    if (!bad.count(top) && !bad.count(top - 1)) {
      m.map_block = top - 1;
      break;
    }
  used = {m.map_block, m.map_block + 1};
  uint32_t cursor = g.dev_blocks - 1;
  for (uint32_t b : bad) {
    if (b >= rba) continue;
    while (bad.count(cursor) || used.count(cursor)) --cursor;
    m.replacement[b] = cursor--;
  }
  return m;
}

void ExpectFfxLayout(SchemeBench& bench) {
  const uint32_t user = bench.Scheme()->NumBlocksReadGet();
  ExpectLayout(
      bench,
      [](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
        const Model m = ModelOf(b, dut);
        const auto it = m.replacement.find(logical);
        return it == m.replacement.end() ? logical : it->second;
      },
      [user](uint32_t logical, uint32_t) { return logical >= user; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const Model m = ModelOf(bench, d);
    for (uint32_t copy = 0; copy < 2; ++copy) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(m.map_block + copy, 0);
      ASSERT_TRUE(page) << "DUT" << d << " copy " << copy;
      EXPECT_EQ(Bytes(page->data(), 0, 4), (std::vector<uint8_t>{0xDB, 0xC0, 0x95, 0x77})) << "DUT" << d;
      EXPECT_EQ((*page)[14], copy ? 0xFF : 0x00);
      for (const auto& [bad, place] : m.replacement)
        EXPECT_EQ(Le32(page->data(), 32 + 4 * (255 - place)), bad | 0x80000000u) << "DUT" << d << " block " << bad;
    }
  }
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Ffx512(), ExpectFfxLayout);
  for (SchemeRow& row : rows) {
    if (row.name.rfind("max_plus_one", 0) != 0) continue;
    // Five bad user blocks and the map pair need seven reserved blocks of the six.
    row.outcome.kind = RowOutcome::Kind::kAborts;
    row.outcome.step = "PowerUp";
    row.outcome.abort = {ERR_RUNTIME, "BlockMapGenerate found too many blocks!\n"};
  }
  return rows;
}

const bool kRows = RegisterScheme(76, Rows());

}  // namespace
}  // namespace bbm_test::monahans
