// "Skip FennOne": each chip's table page in page 15 of its first good block.
#include <gtest/gtest.h>

#include "BBMgr_Skip_FennOne.h"
#include "BenchHost.h"
#include "ByteOrder.h"
#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 39;

TEST(FennOneTest, EachChipGetsItsTablePageOnItsFirstGoodBlock) {
  // The bad lists run by DUT, so only DUT 1 has bad blocks. Its block 0 is good, which keeps the
  // table page at physical block 0.
  SchemeBench bench(SetupFor(kId, Byte2K(), {{{}, {1, 2, 3}, {}, {}}}, sim::ReportPolicy::kStop));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp()) << "the early-block rule does not stop the power-up";
  ASSERT_TRUE(bench.Program());

  // Expected main area: a four-byte signature, the count 3, the blocks 1, 2 and 3, and a four-byte
  // end mark. Each value is a little-endian 32-bit word, so the table takes 4 + 4 + 12 + 4 = 24
  // bytes and the rest stays erased.
  const std::vector<uint8_t>* table = bench.Flash(1).Page(0, 15);
  ASSERT_TRUE(table);
  // clang-format off
  EXPECT_EQ(Bytes(table->data(), 0, 24),
            (std::vector<uint8_t>{0xCE, 0xFA, 0xAD, 0xBA, 3, 0, 0, 0,
                                  1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,
                                  0xAF, 0xDE, 0xFE, 0xCA}));
  // clang-format on
  EXPECT_EQ(Bytes(table->data(), 24, 2048 - 24), std::vector<uint8_t>(2048 - 24, 0xFF));
  // On large pages the four check bytes sit at spare bytes 1 to 4. Spare byte 0 stays 0xFF, as
  // does everything from spare byte 5 to the page end at 2112.
  EXPECT_EQ(Bytes(table->data(), 2048, 6), (std::vector<uint8_t>{0xFF, 0xCF, 0xB9, 0x7D, 0xA0, 0xFF}));
  EXPECT_EQ(Bytes(table->data(), 2054, 58), std::vector<uint8_t>(58, 0xFF));

  const std::vector<uint8_t>* clean = bench.Flash(0).Page(0, 15);
  ASSERT_TRUE(clean);
  // With an empty list the end mark follows the zero count directly, so the table is 12 bytes
  // long.
  EXPECT_EQ(Bytes(clean->data(), 0, 12),
            (std::vector<uint8_t>{0xCE, 0xFA, 0xAD, 0xBA, 0, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA}));
  EXPECT_EQ(Bytes(clean->data(), 2049, 4), (std::vector<uint8_t>{0xA0, 0x25, 0x62, 0xC5}));

  // Only page 15 is the scheme's: page 14 is the image's.
  ASSERT_TRUE(bench.Flash(1).Page(0, 14));
  EXPECT_EQ(*bench.Flash(1).Page(0, 14), Bytes(ImagePage(bench, 0, 14), 0, Byte2K().PageBytes()));

  EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "Too many early bad blocks on Skt3"), 1u);
  ASSERT_EQ(bench.Host().FailReports().size(), 1u);
  // The mask has one bit per DUT, so 0x02 is DUT 1. The log text counts sockets the other way
  // round, as 4 minus the DUT number, which makes the same chip Skt3.
  EXPECT_EQ(bench.Host().FailReports()[0].mask, 0x02);
  EXPECT_EQ(bench.Host().FailReports()[0].op, AlgorithmTypes::READ);
  // The host refused to go on, yet PowerUp succeeded above: this finding is reported without its
  // answer deciding the power-up.
  EXPECT_FALSE(bench.Host().FailReports()[0].answer);
}

TEST(FennOneTest, ABadBlockZeroAddsTheBaseFinding) {
  SchemeBench bench(SetupFor(kId, Byte2K(), {{{}, {0, 1, 2, 3}, {}, {}}}, sim::ReportPolicy::kGoOn));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  const std::vector<std::string>& log = bench.Host().EventLog();
  EXPECT_EQ(LinesEqual(log, "Block 0 is bad on Skt3"), 1u);
  // Three early bad blocks gave this line once in the test before; four give it twice. With the
  // block 0 finding that makes the three reports counted below.
  EXPECT_EQ(LinesEqual(log, "Too many early bad blocks on Skt3"), 2u);
  EXPECT_EQ(bench.Host().FailReports().size(), 3u);
  // The table then lies on the first good block, 4.
  const PageAnswer page = PageGet(bench, 0, 15);
  // The count word at byte 4 includes block 0, so it reads 4.
  EXPECT_EQ(Bytes(page.For(1), 4, 4), (std::vector<uint8_t>{4, 0, 0, 0}));
}

TEST(FennOneTest, SmallPagesTakeTheMarkAtFiveAndTheCrcAtSpareZero) {
  const Geometry g = Byte512();
  {
    // Built by hand instead of through SchemeBench, because the offset has to be read between
    // Construct and Initialize. The scope ends this host before the second bench starts.
    sim::HostConfig config;
    config.values = {{"Bad block handling type", kId}};
    BenchHost host(config);
    BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&host.Host());
    BadBlockMgr* scheme = nullptr;
    ASSERT_FALSE(host.Host().RunOperation(0, [&] { scheme = BadBlockMgr::Construct(&params, nullptr); }).failed);
    EXPECT_EQ(scheme->GetBadBlockMarkOffset(), 5u) << "asked before Initialize";
    scheme->DeleteObj();
  }
  SchemeBench bench(SetupFor(kId, g, {{{7}, {}, {}, {}}}, sim::ReportPolicy::kGoOn));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  const uint8_t* page = PageGet(bench, 0, 15).For(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(Bytes(page, 0, 16),
            (std::vector<uint8_t>{0xCE, 0xFA, 0xAD, 0xBA, 1, 0, 0, 0, 7, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA}));
  // The checksum covers the 512 main bytes only and is stored little-endian in spare bytes 0 to 3.
  // The other 12 of the 16 spare bytes stay erased.
  EXPECT_EQ(LoadLE32(page + 512), BBMgr_Skip_FennOne::calc_crc(page, 512));
  EXPECT_EQ(Bytes(page, 516, 12), std::vector<uint8_t>(12, 0xFF));
}

TEST(FennOneTest, LargePagesLeaveTheMarkOffsetToTheEngine) {
  SchemeBench bench(SetupFor(kId, Byte2K(), {}, sim::ReportPolicy::kGoOn));
  ASSERT_TRUE(bench.Initialize());
  EXPECT_EQ(bench.Scheme()->GetBadBlockMarkOffset(), 0u);
}

}  // namespace
}  // namespace bbm_test
