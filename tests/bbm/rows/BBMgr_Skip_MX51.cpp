// Bench rows of "Skip_MX51": Skip's layout for the body (a body block that would land on a
// chip's copies gets nothing there), the reserve above the body left out, each chip's top
// four good blocks holding the descriptor copy in pages 0-3, and page 0 of the table block
// holding the chip's bad-block list; on 8-bit and 16-bit buses.
#include <gtest/gtest.h>

#include <cstring>

#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kTop = 4;
constexpr uint32_t kBbtBlock = 20;

// The host keeps its choice for the first block above the body.
std::optional<uint32_t> Mx51Place(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  return ImxPlace(bench, dut, logical, kTop, g.dev_blocks - g.max_bad_blocks - kTop + 1);
}

void ExpectMx51Layout(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t top = g.dev_blocks - kTop;
  ExpectLayout(bench, Mx51Place, [top](uint32_t logical, uint32_t page) {
    return (logical >= top && page < 4) || (logical == kBbtBlock && page == 0);
  });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const uint32_t bad = static_cast<uint32_t>(bench.Setup().bad[d].size());
    const std::vector<uint8_t>* copy = bench.Flash(d).Page(*Mx51Place(bench, d, top), 0);
    ASSERT_TRUE(copy) << "DUT" << d;
    EXPECT_EQ(Le32(copy->data(), 40), 0xCB000002u);
    EXPECT_EQ(Le32(copy->data(), 68), bad) << "DUT" << d;
    const std::vector<uint8_t>* table = bench.Flash(d).Page(*Mx51Place(bench, d, kBbtBlock), 0);
    ASSERT_TRUE(table) << "DUT" << d;
    EXPECT_EQ(Bytes(table->data(), 0, 4), (std::vector<uint8_t>{0x42, 0x41, 0x44, 0x54}));
    if (bad) {
      EXPECT_EQ(Le32(table->data(), 4), bad) << "DUT" << d;
    }
  }
}

std::vector<SchemeRow> Rows() {
  DescriptorFields fields;
  fields.words.fill(0xFF);
  fields.words[0] = fields.words[1] = 0;
  fields.blocks = {10, kBbtBlock};
  std::vector<SchemeRow> rows = ImxPatternRows(Imx4K(6), ExpectMx51Layout, [fields](SchemeRow& row) {
    const Geometry& g = row.setup.geometry;
    std::vector<uint8_t> image = DescriptorImage(g, {g.dev_blocks - kTop}, 26, fields);
    std::memcpy(image.data() + std::size_t{kBbtBlock} * g.BlockBytes(), "BADT", 4);
    row.setup.image = image;
  });
  // Three bad blocks below the body's end and three at the top: the host's block n - 4
  // lands on the lowest copy.
  for (SchemeRow& row : OverlapRows(rows.front(), "body_on_copies", {{{}, {1, 2, 3, 61, 62, 63}, {}, {}}},
                                    "WKT blocks overlap image blocks on Skt3", 1, 57, 60, ExpectMx51Layout))
    rows.push_back(row);
  return rows;
}

const bool kRows = RegisterScheme(177, Rows());

}  // namespace
}  // namespace bbm_test
