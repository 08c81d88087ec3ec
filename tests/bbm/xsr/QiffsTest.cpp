// "MTK_MTD_MP" (QiFFS, scheme 214): the map pages byte for byte, the replacements from the
// top of the chip, the map blocks moved by bad blocks, and the budget's limit.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "XsrTestSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/xsr/BBMgr_VQ_QIFFS.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 214;

// This build's geometry of blocks (1024, at most 20 bad) with small pages.
BenchSetup QiffsSetup(std::array<std::vector<uint32_t>, 4> bad, uint32_t max_bad = 20) {
  BenchSetup s;
  s.scheme_id = kId;
  s.geometry = GbbmSmall();
  s.geometry.dev_blocks = s.geometry.img_blocks = 1024;
  s.geometry.max_bad_blocks = max_bad;
  s.geometry.pages_per_block = 4;
  s.bad = std::move(bad);
  return s;
}

uint32_t Slot(const uint8_t* page, uint32_t i) { return LoadLE32(page + 12 + 4 * i); }
uint32_t Sum(const uint8_t* page) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 508; i += 4) sum += LoadLE32(page + i);
  return sum;
}

TEST(Qiffs, CleanChipMapPages) {
  SchemeBench bench(QiffsSetup({}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(LinesEqual(bench.Host().EventLog(),
                       "The two sectors(#1003, #1002) of sector table are reserved as 'BBM map blocks' and there "
                       "should be empty in your data file\n"),
            1u);
  EXPECT_EQ(Translate(bench, 1002), (std::array<uint32_t, 4>{1002, 1002, 1002, 1002}));
  EXPECT_EQ(Translate(bench, 1003), (std::array<uint32_t, 4>{1003, 1003, 1003, 1003}));
  const PageAnswer lower = PageGet(bench, 1002, 0);
  const PageAnswer upper = PageGet(bench, 1003, 0);
  ASSERT_EQ(lower.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* p = lower.For(1);
  EXPECT_EQ(Bytes(p, 0, 12), (std::vector<uint8_t>{0x0E, 0xC7, 0xB3, 0x5D, 0x01, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Slot(p, 0), 0x00FFFFFCu);
  EXPECT_EQ(Slot(p, 1), 0x00FFFFFCu);
  for (uint32_t i = 2; i < 22; ++i) EXPECT_EQ(Slot(p, i), 0x00FFFFFFu) << i;
  for (uint32_t i = 22; i < 120; ++i) EXPECT_EQ(Slot(p, i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(Bytes(p, 492, 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(LoadLE32(p + 508), Sum(p));
  // The upper copy: copy number 0 and a checksum one less.
  EXPECT_EQ(upper.For(1)[4], 0x00);
  EXPECT_EQ(Bytes(upper.For(1), 5, 503), Bytes(p, 5, 503));
  EXPECT_EQ(LoadLE32(upper.For(1) + 508), LoadLE32(p + 508) - 1);
  // Other pages of the map blocks are the image's.
  EXPECT_EQ(PageGet(bench, 1002, 1).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST(Qiffs, BadBlocksMoveReplacementsAndMapBlocks) {
  SchemeBench bench(QiffsSetup({{{5, 1023}, {1002}, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(Translate(bench, 5), (std::array<uint32_t, 4>{1022, 5, 5, 5}));
  const uint8_t* dut0 = PageGet(bench, 1002, 0).For(0);
  EXPECT_EQ(Slot(dut0, 21), 0x00FFFFF9u);
  EXPECT_EQ(Slot(dut0, 20), 5u);
  // DUT 1: block 1002 bad, so the map blocks are 1003 and 1004.
  EXPECT_EQ(Translate(bench, 1002)[1], 1003u);
  EXPECT_EQ(Translate(bench, 1003)[1], 1004u);
  const uint8_t* dut1 = PageGet(bench, 1002, 0).For(1);
  EXPECT_EQ(Slot(dut1, 0), 0x00FFFFF9u);
  EXPECT_EQ(Slot(dut1, 1), 0x00FFFFFCu);
  EXPECT_EQ(Slot(dut1, 2), 0x00FFFFFCu);
}

TEST(Qiffs, BudgetAbove120IsRefused) {
  {
    SchemeBench bench(QiffsSetup({}, 121));
    EXPECT_FALSE(bench.Initialize());
    EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
    EXPECT_EQ(bench.LastAbort()->message, "Too many bad block allowed");
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(),
                         "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #121\n"),
              1u);
  }
  SchemeBench edge(QiffsSetup({}, 120));
  EXPECT_TRUE(edge.Initialize());
  EXPECT_TRUE(edge.PowerUp());
}

}  // namespace
}  // namespace bbm_test
