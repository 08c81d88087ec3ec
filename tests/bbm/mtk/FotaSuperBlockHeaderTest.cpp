// The control-page fields at their boundaries: block-list pages at the end of a partition,
// the space page's slot places, budget word and sum, the boot header of a short partition 0
// and the two list-count widths.
#include <gtest/gtest.h>

#include <vector>

#include "MtkTestSupport.h"
#include "schemes/mtk/FotaSuperBlockHeader.h"

namespace bbm_test {
namespace {

// Physical block = logical + 100, partition i from 10i for size[i] blocks.
struct View {
  std::vector<uint32_t> map = std::vector<uint32_t>(64);
  uint32_t start[3] = {0, 10, 20};
  uint32_t size[3] = {3, 8, 4};
  uint32_t max[3] = {0, 12, 0};
  View() {
    for (uint32_t l = 0; l < 64; ++l) map[l] = l + 100;
  }
  MtkPartitionView Get() const { return {map.data(), 64, start, size, max, 3}; }
};

TEST(FotaBlockListTest, PagesAtThePartitionsEnd) {
  const View v;
  // Partition 1, 8 blocks, 4 entries a page: page 0 lists relative 1..4, page 1 5..8 (the
  // last the block after it), page 2 lies exactly at its size and lists nothing.
  for (const auto& [q, first, count] : std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{{0, 11, 4}, {1, 15, 4}, {2, 0, 0}}) {
    std::vector<uint8_t> page(64, 0xEE);
    EXPECT_TRUE(FotaSuperBlockHeader::BlockListWrite(page.data(), v.Get(), 1, q, 4)) << q;
    for (uint32_t e = 0; e < count; ++e) EXPECT_EQ(Le32(page, 4 * e), first + e + 100) << q << " " << e;
    for (uint32_t at = 4 * count; at < 64; ++at) EXPECT_EQ(page[at], 0xEE) << q << " " << at;
  }
  std::vector<uint8_t> page(64, 0xEE);
  EXPECT_FALSE(FotaSuperBlockHeader::BlockListWrite(page.data(), v.Get(), 1, 3, 4)) << "past the partition";
  EXPECT_EQ(page, std::vector<uint8_t>(64, 0xEE));
}

TEST(FotaSpacePageTest, SlotsBudgetExtraAndSum) {
  const View v;
  std::vector<uint8_t> page(300, 0x11);
  uint8_t extra[16];
  for (uint32_t i = 0; i < 16; ++i) extra[i] = static_cast<uint8_t>(0xA0 + i);
  FotaSuperBlockHeader::SpacePageWrite(page.data(), v.Get(), 0, 2, -1, extra, 7);
  EXPECT_EQ(Le32(page, 0), 0x11111111u) << "bytes 0..3 are the caller's";
  EXPECT_EQ(Le32(page, 4), 7u);
  // Partition 0 without a budget repeats its last block; partition 1's budget ends 12 on.
  EXPECT_EQ((std::vector<uint32_t>{Le32(page, 8), Le32(page, 12), Le32(page, 16)}), (std::vector<uint32_t>{100, 102, 102}));
  EXPECT_EQ((std::vector<uint32_t>{Le32(page, 20), Le32(page, 24), Le32(page, 28)}), (std::vector<uint32_t>{110, 117, 121}));
  for (uint32_t at = 32; at < 128; ++at) EXPECT_EQ(page[at], 0) << "unlisted slots " << at;
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(page[128 + i], 0xA0 + i);
  for (uint32_t at = 144; at < 268; ++at) EXPECT_EQ(page[at], 0) << at;
  uint32_t sum = 0;
  for (uint32_t w = 0; w < 67; ++w) sum += Le32(page, 4 * w);
  EXPECT_EQ(Le32(page, 268), sum);
  EXPECT_EQ(page[272], 0x11);
  EXPECT_EQ(FotaSuperBlockHeader::SpaceSlotOffset(9), 116u);
  EXPECT_EQ(FotaSuperBlockHeader::SpaceSlotOffset(10), 144u);
  EXPECT_EQ(FotaSuperBlockHeader::SpaceSlotOffset(13), 180u);
}

TEST(FotaBootHeaderTest, AShortPartitionZeroLeavesZeros) {
  const View v;
  std::vector<uint8_t> page(512, 0x33);
  FotaSuperBlockHeader::BootHeaderPatch(page.data(), v.Get(), 0, 3);
  for (uint32_t rec = 0; rec < 8; ++rec) {
    EXPECT_EQ(Le16(page, 64 * rec + 50), 101u);
    EXPECT_EQ(Le16(page, 64 * rec + 52), 102u);
    for (uint32_t r = 3; r <= 6; ++r) EXPECT_EQ(Le16(page, 64 * rec + 48 + 2 * r), 0u);
    EXPECT_EQ(page[64 * rec + 49], 0x33);
    EXPECT_EQ(page[64 * rec + 62], 0x33);
  }
}

TEST(FotaListPageTest, CountWidths) {
  std::vector<uint8_t> page(170, 0x44);
  FotaSuperBlockHeader::ListCountWrite(page.data(), 0x0102, true);
  EXPECT_EQ((std::vector<uint8_t>(page.begin() + 160, page.begin() + 164)), (std::vector<uint8_t>{2, 1, 0x44, 0x44}));
  FotaSuperBlockHeader::ListCountWrite(page.data(), 0x0102, false);
  EXPECT_EQ((std::vector<uint8_t>(page.begin() + 160, page.begin() + 164)), (std::vector<uint8_t>{2, 1, 0, 0}));
  FotaSuperBlockHeader::ListRecordWrite(page.data(), 2, 0x55, nullptr);
  EXPECT_EQ(Le32(page, 40), 0x55u);
  EXPECT_EQ(Le32(page, 44), 0x44444444u) << "no tag keeps the bytes";
}

}  // namespace
}  // namespace bbm_test
