// "Skip BBT": each chip's logical-to-physical block table in logical block 0.
#include <gtest/gtest.h>

#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 247;

// Entry b of the table is two bytes naming the physical block of logical block b. With blocks 2
// and 3 bad on DUT2, entries 0 to 3 name 0, 1, 4 and 5. On DUT0, with none bad, byte 2000 starts
// entry 1000, which reads 0x03E8 = 1000.
TEST(SkipBbtTest, BlockZeroHoldsTheTableHighByteFirst) {
  SchemeBench bench(SetupFor(kId, ThisDevice(), {{{}, {}, {2, 3}, {10, 20, 30}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  const PageAnswer first = PageGet(bench, 0, 0);
  ASSERT_EQ(first.mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(Bytes(first.For(2), 0, 8), (std::vector<uint8_t>{0, 0, 0, 1, 0, 4, 0, 5}));
  EXPECT_EQ(Bytes(first.For(0), 2000, 8), (std::vector<uint8_t>{0x03, 0xE8, 0x03, 0xE9, 0x03, 0xEA, 0x03, 0xEB}));

  // Three bad blocks: entries 0-1000 (1000 names block 1003), FF behind them.
  const uint8_t* three = first.For(3);
  EXPECT_EQ(Bytes(three, 2000, 2), (std::vector<uint8_t>{0x03, 0xEB}));
  EXPECT_EQ(Bytes(three, 2002, 2112 - 2002), std::vector<uint8_t>(2112 - 2002, 0xFF));
  for (uint32_t page : {1u, 2u, 63u})
    EXPECT_EQ(Bytes(PageGet(bench, 0, page).For(3), 0, 2112), std::vector<uint8_t>(2112, 0xFF)) << "page " << page;
}

TEST(SkipBbtTest, ASpecialPartitionEndDeselectsTheRest) {
  BenchSetup setup = SetupFor(kId, ThisDevice(), {});
  setup.settings = {{"Special partition end block", 900}};
  setup.configure_host = [](sim::HostConfig& c) { c.selection[1].clear(); };
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Initialize());
  EXPECT_TRUE(bench.Host().Selected(1, 0));
  EXPECT_TRUE(bench.Host().Selected(1, 899));
  // The setting is an exclusive end: 899 is the last block kept and 900 the first one deselected.
  for (uint32_t b = 900; b < 1024; ++b) EXPECT_FALSE(bench.Host().Selected(1, b)) << b;
}

TEST(SkipBbtTest, ADeviceOf65536BlocksKeepsItsEnd) {
  Geometry g = Byte512();
  // 65536 is 0x10000, whose low 16 bits are zero, so an end held in 16 bits would turn into block
  // 0. Block 65535 is the highest number a two-byte table entry can name.
  g.dev_blocks = g.img_blocks = 65536;
  BenchSetup setup = SetupFor(kId, g, {});
  setup.configure_host = [](sim::HostConfig& c) { c.selection[1].clear(); };
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Initialize());
  EXPECT_TRUE(bench.Host().Selected(1, 1));
  EXPECT_TRUE(bench.Host().Selected(1, 65535));
}

TEST(SkipBbtTest, MoreBadBlocksThanTheLastPageHoldsEndTheTableEarlier) {
  // 1040 blocks of 256 entries a page: n = 1026 ends on page 4 after 2 entries; 5 bad
  // blocks end it at entry 1021, in page 3.
  Geometry g = Byte512();
  g.dev_blocks = g.img_blocks = 1040;
  g.max_bad_blocks = 14;
  SchemeBench bench(SetupFor(kId, g, {{{100, 200, 300, 400, 500}, {}, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  // Page 3 starts at entry 3 * 256 = 768, so entry 1020 is the page's entry 252. All five bad
  // blocks lie below it, hence 1020 + 5 = 1025 = 0x0401. Entry 1021 and the rest of the page,
  // spare bytes included, stay FF.
  const uint8_t* page3 = PageGet(bench, 0, 3).For(0);
  EXPECT_EQ(Bytes(page3, 2 * 252, 2), (std::vector<uint8_t>{0x04, 0x01})) << "entry 1020 names block 1025";
  EXPECT_EQ(Bytes(page3, 2 * 253, 528 - 2 * 253), std::vector<uint8_t>(528 - 2 * 253, 0xFF));
  EXPECT_EQ(Bytes(PageGet(bench, 0, 4).For(0), 0, 528), std::vector<uint8_t>(528, 0xFF));
  // A clean DUT's table goes on to entry 1025 in page 4.
  EXPECT_EQ(Bytes(PageGet(bench, 0, 4).For(1), 0, 6), (std::vector<uint8_t>{0x04, 0x00, 0x04, 0x01, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace bbm_test
