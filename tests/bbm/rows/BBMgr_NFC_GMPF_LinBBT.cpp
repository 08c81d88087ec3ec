// Bench rows of "Multi-Partition w NFC an BBT": the generic partition layout, the data
// blocks of the last partition with each chip's table in their page 0, on both buses.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"
#include "mpf/QmpRows.h"
#include "schemes/bbt/LinBBT.h"

namespace bbm_test {
namespace {

// QmpRows' last partition holds logical blocks 44-55; the tight and adjacent rows have
// theirs elsewhere, so only the standard patterns are kept.
constexpr uint32_t kTableFirst = 44, kTableLast = 55;

// Page 0 of every written block of the last partition is the chip's table.
void ExpectTablePages(SchemeBench& bench) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t b = 0; b < bench.Setup().geometry.dev_blocks; ++b) {
      const std::optional<uint32_t> owner = bench.Flash(d).Owner(b);
      if (!owner || *owner < kTableFirst || *owner > kTableLast) continue;
      const std::vector<uint8_t>* page = bench.Flash(d).Page(b, 0);
      ASSERT_TRUE(page);
      const uint8_t sig = bench.Setup().geometry.bus_width == 8 ? 0x42 : 0x62;
      EXPECT_EQ((*page)[512], sig) << "DUT" << d << " block " << b;
      for (uint32_t bad : bench.Setup().bad[d]) EXPECT_EQ(((*page)[bad >> 2] >> (2 * (bad & 3))) & 3u, 0u) << bad;
    }
  }
}

std::vector<SchemeRow> Rows() {
  std::set<uint32_t> own;
  for (uint32_t b = kTableFirst; b <= kTableLast; ++b) own.insert(b);
  std::vector<SchemeRow> rows;
  for (const Geometry& g : {QmpGeometry(), Imx2K(4)}) {
    for (SchemeRow row : QmpRows(g, {}, own)) {
      if (row.name.rfind("short_", 0) == 0 || row.name.rfind("adjacent", 0) == 0) continue;
      if (g.bus_width == 8) row.name = "x8_2k_" + row.name;
      if (row.check) {
        const auto layout = row.check;
        row.check = [layout](SchemeBench& bench) {
          layout(bench);
          ExpectTablePages(bench);
        };
      }
      rows.push_back(row);
    }
  }
  return rows;
}

const bool kRows = RegisterScheme(160, Rows());

}  // namespace
}  // namespace bbm_test
