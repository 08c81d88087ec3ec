// "Skip HCC EFFS": each chip's bad-block information page in the last page of logical 0.
#include <gtest/gtest.h>

#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 166;

TEST(HccEffsTest, EachChipGetsItsInformationPage) {
  SchemeBench bench(SetupFor(kId, ThisDevice(), {{{}, {5, 300}, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  // Page 63 is the last page of a 64-page block.
  const PageAnswer page = PageGet(bench, 0, 63);
  ASSERT_EQ(page.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* info = page.For(1);
  // The count is at byte 8 and the block numbers follow, all as little-endian 16-bit values: 02 00
  // is two blocks, 05 00 is block 5 and 2C 01 is 0x012C = 300. The list therefore ends at byte 14.
  EXPECT_EQ(Bytes(info, 0, 14),
            (std::vector<uint8_t>{0x42, 0x23, 0x1A, 0xBB, 0xE4, 0xF6, 0xDF, 0x55, 0x02, 0x00, 0x05, 0x00, 0x2C, 0x01}));
  EXPECT_EQ(Bytes(info, 14, 2048 - 14), std::vector<uint8_t>(2048 - 14, 0xFF));
  EXPECT_EQ(Bytes(info, 2048, 12),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x66, 0x00, 0x66, 0x00, 0x53, 0x74, 0x98, 0x78}));
  EXPECT_EQ(Bytes(info, 2060, 52), std::vector<uint8_t>(52, 0xFF));

  const uint8_t* clean = page.For(0);
  // Bytes 4 to 7 change with the contents of the list, while the count after them is zero for a
  // chip without bad blocks.
  EXPECT_EQ(Bytes(clean, 4, 6), (std::vector<uint8_t>{0x7C, 0x8C, 0x68, 0x81, 0x00, 0x00}));
  EXPECT_EQ(Bytes(clean, 2052, 4), (std::vector<uint8_t>{0xD9, 0xFF, 0x26, 0x00}));

  // Only the last page is the scheme's.
  EXPECT_EQ(PageGet(bench, 0, 62).For(1), ImagePage(bench, 0, 62));
}

TEST(HccEffsTest, ABadBlockZeroFailsThroughTheBaseAndThePageIsStillBuilt) {
  SchemeBench bench(SetupFor(kId, ThisDevice(), {{{}, {}, {0}, {}}}, sim::ReportPolicy::kStop));
  ASSERT_TRUE(bench.Initialize());
  EXPECT_FALSE(bench.PowerUp());
  EXPECT_TRUE(bench.PowerUpRefused());
  EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "Block 0 is bad on Skt2"), 1u);
  // The refused power-up does not take the page away. The four bytes are the count 1 followed by
  // the entry for block 0.
  EXPECT_EQ(Bytes(PageGet(bench, 0, 63).For(2), 8, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace bbm_test
