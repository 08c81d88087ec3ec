// Schemes 238 and 242: the skip layout with the record block on the device's last block,
// its text, zero byte and per-socket list pages, and the reduced copy without it.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "MtkTestSupport.h"
#include "SchemeFixture.h"
#include "schemes/mtk/BBMgr_MTK_Android_NAND_6516.h"
#include "schemes/mtk/BBMgr_Skip_With_ReedSolomonECC.h"

namespace bbm_test {
namespace {

constexpr uint32_t kPagesPerBlock = 8;

Geometry Record(uint8_t bus = 8) {
  Geometry g;
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = kPagesPerBlock;
  g.bus_width = bus;
  g.main_words = bus == 8 ? 512 : 256;
  g.spare_words = bus == 8 ? 64 : 32;
  return g;
}

BenchSetup RecordSetup(uint32_t id, uint8_t bus = 8) {
  BenchSetup s;
  s.scheme_id = id;
  s.geometry = Record(bus);
  s.image_blocks = 64 - 6 + 1;
  return s;
}

std::vector<uint8_t> TextPage(const Geometry& g, uint32_t zero_at) {
  std::vector<uint8_t> page(g.PageBytes(), 0xFF);
  std::memcpy(page.data(), BBMgr_MTK6516::MARK, 41);
  page[zero_at] = 0;
  return page;
}

class Mtk6516Test : public SchemeTest {};

TEST_F(Mtk6516Test, TheRecordIsTheBlockAfterTheSkipLayoutOnTheLastBlock) {
  auto* s = Ready<BBMgr_MTK6516>(ThisDevice());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumBlocksProgGet(), 1005u);
  EXPECT_EQ(s->NumBlocksReadGet(), 1005u);
  EXPECT_EQ(s->m_markBlock, 1004u);
  EXPECT_TRUE(Host().Selected(1, 1004));
  EXPECT_TRUE(s->NeedBBMStyleErase());
  Raised([&] { s->ReportBadBlock(0x2, 7), s->ReportBadBlock(0x2, 300); });
  uint32_t phys[4];
  for (const auto& [logical, expected] : std::vector<std::pair<uint32_t, uint32_t>>{{7, 8}, {298, 299}, {299, 301}, {1004, 1023}}) {
    ASSERT_FALSE(Raised([&] { s->BlockNumTranslate(logical, phys); }));
    EXPECT_EQ(phys[1], expected) << logical;
    EXPECT_EQ(phys[0], logical == 1004 ? 1023 : logical) << logical;
  }
}

TEST(Mtk6516BenchTest, RecordPagesTextZeroByteAndEachSocketsList) {
  BenchSetup s = RecordSetup(238);
  s.bad = {{{}, {7, 30}, {}, {}}};
  s.settings["BB: mark position"] = 0x0FFFFFFF;
  SchemeBench bench(s);
  ASSERT_TRUE(bench.Run()) << bench.FailedStep();
  EXPECT_TRUE(bench.Faults(false).empty());
  const Geometry g = s.geometry;
  const std::vector<uint8_t> text = TextPage(g, 512 + 48);
  for (uint32_t d = 0; d < 4; ++d) {
    for (uint32_t p = 0; p < kPagesPerBlock; ++p) {
      const bool has_text = p == 0 || p == 1 || p == kPagesPerBlock - 4 || p == kPagesPerBlock - 2;
      if (p == kPagesPerBlock - 1) continue;
      EXPECT_EQ(ChipPage(bench, d, 63, p), has_text ? text : std::vector<uint8_t>(g.PageBytes(), 0xFF)) << d << " " << p;
    }
    std::vector<uint8_t> list(g.PageBytes(), 0);
    if (d == 1) {
      const uint8_t blocks[8] = {0, 0, 0, 7, 0, 0, 0, 30};
      std::memcpy(list.data(), blocks, 8);
    }
    EXPECT_EQ(ChipPage(bench, d, 63, kPagesPerBlock - 1), list) << d;
  }
}

TEST(Mtk6516BenchTest, MarkPositionAndSixteenBitText) {
  BenchSetup s = RecordSetup(238, 16);
  s.settings["BB: mark position"] = 3;
  SchemeBench bench(s);
  ASSERT_TRUE(bench.Run()) << bench.FailedStep();
  std::vector<uint8_t> text = TextPage(s.geometry, 512 + 6);
  for (uint32_t i = 0; i < 42; i += 2) std::swap(text[i], text[i + 1]);
  EXPECT_EQ(text[40], 0xFF);
  EXPECT_EQ(text[41], 0x00);
  EXPECT_EQ(ChipPage(bench, 0, 63, 0), text);
}

TEST_F(Mtk6516Test, TranslationPastTheDeviceRaisesEvenForAnInactiveSocket) {
  Start({}, 0x07);
  auto* s = Ready<BBMgr_MTK6516>(Record());
  ASSERT_NE(s, nullptr);
  // One more than the budget: the list keeps seven until the power-up check cuts it.
  ASSERT_FALSE(Raised([&] {
    for (const uint32_t b : {1u, 2u, 3u, 4u, 5u, 6u, 8u}) s->ReportBadBlock(0x8, b);
  }));
  uint32_t phys[4];
  EXPECT_FALSE(Raised([&] { s->BlockNumTranslate(56, phys); }));
  EXPECT_EQ(phys[3], 63u);
  const auto abort = Raised([&] { s->BlockNumTranslate(57, phys); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ADDRESS);
}

TEST(Mtk6516BenchTest, ASkipLayoutReachingTheRecordIsReported) {
  BenchSetup s = RecordSetup(238);
  s.bad[2] = {1, 2, 3, 4, 5, 6};  // the budget spent: logical 57 would go to block 63
  s.report_policy = sim::ReportPolicy::kStop;
  SchemeBench bench(s);
  ASSERT_TRUE(bench.Initialize());
  EXPECT_FALSE(bench.PowerUp());
  EXPECT_TRUE(bench.PowerUpRefused());
  const auto& log = bench.Host().EventLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Image reaches the record block on Skt2"), log.end());
  ASSERT_FALSE(bench.Host().FailReports().empty());
  EXPECT_EQ(bench.Host().FailReports().back().mask, 0x4);
}

TEST(Mtk6516BenchTest, AMarkPositionOutsideTheSpareIsRefused) {
  BenchSetup s = RecordSetup(238);
  s.settings["BB: mark position"] = 32;  // spare byte 64 of a 64-byte spare
  SchemeBench bench(s);
  EXPECT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench.LastAbort()->message, "Invalid setting for \"BB: mark position\"");
}

TEST_F(Mtk6516Test, Scheme242HasNoRecord) {
  auto* s = Ready<BBMgr_Skip_With_ReedSolomonECC>(ThisDevice());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumBlocksProgGet(), 1005u);
  EXPECT_FALSE(s->NeedBBMStyleErase());
  EXPECT_EQ(s->m_markPos, 0u);
  uint32_t phys[4];
  ASSERT_FALSE(Raised([&] { s->BlockNumTranslate(1004, phys); }));
  EXPECT_EQ(phys[0], 1004u) << "plain skip, no record block";
  std::vector<uint8_t> image(ThisDevice().BlockBytes() * 2, 0x5A);
  ImagePageInfo info = ImageWindow(image, 1004, uint64_t{1004} * ThisDevice().BlockBytes());
  BadBlockMgr::DATA_MODE_E mode;
  uint8_t* data[4] = {};
  ASSERT_FALSE(Raised([&] { s->PageDataGet(1004, 0, mode, data, info); }));
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(data[0], image.data());
}

}  // namespace
}  // namespace bbm_test
