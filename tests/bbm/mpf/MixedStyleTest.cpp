// "Mixed style Multiple Partition": how a partition's style and budget come from its
// settings, the no-padding rule, the reverse skip of the table partition, the table page
// byte for byte, its read-back with the signature and code checks, the table block's
// exchange with block 0, the budget report and the refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "ecc/ReedSolomon.h"
#include "schemes/mpf/BBMgr_MixedStyleMPF.h"

namespace bbm_test {
namespace {

using Mixed = BBMgr_MixedStyleMPF;

std::map<std::string, uint32_t> With(std::map<std::string, uint32_t> s, const std::map<std::string, uint32_t>& more) {
  for (const auto& [name, value] : more) s[name] = value;
  return s;
}

Mixed& Of(QmpScheme& s) { return *static_cast<Mixed*>(s.Scheme()); }

// ---- settings ---------------------------------------------------------------------------------

struct StyleCase {
  std::string name;
  std::map<std::string, uint32_t> extra;
  uint32_t style;
  bool no_padding;
  uint32_t max_bb;
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class MixedStyleSettingsTest : public testing::TestWithParam<StyleCase> {};

// Partition 1 at blocks 100..199 with 90 blocks of data.
TEST_P(MixedStyleSettingsTest, StyleAndBudget) {
  const StyleCase& c = GetParam();
  QmpScheme s(156, ThisDevice(), With(QmpSettings({{100, 199, 90}}), c.extra));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(Of(s).m_part_style[0], c.style);
  EXPECT_EQ(Of(s).m_part_no_padding[0], c.no_padding);
  EXPECT_EQ(Of(s).m_part_maxBB[0], c.max_bb);
}

INSTANTIATE_TEST_SUITE_P(
    Partitions, MixedStyleSettingsTest,
    testing::Values(
        StyleCase{"attribute_packs_style_padding_and_budget", {{"QMP Partition 1 Attribute", 0x00050082}}, 2, true, 5},
        StyleCase{"style_setting_wins_over_the_attribute",
                  {{"QMP Partition 1 Style", 1}, {"QMP Partition 1 Attribute", 0x00050082}},
                  1,
                  false,
                  5},
        StyleCase{"nothing_given_skips_with_the_reserve", {}, 1, false, 10},
        StyleCase{"all_ones_style_falls_to_the_attribute",
                  {{"QMP Partition 1 Style", 0xFFFFFFFFu}, {"QMP Partition 1 Attribute", 0xFFFF0003}},
                  3,
                  false,
                  98},
        StyleCase{"style_none_allows_all_but_one", {{"QMP Partition 1 Style", 0}}, 0, false, 99},
        StyleCase{
            "maxbb_setting", {{"QMP Partition 1 maxBB", 7}, {"QMP Partition 1 Attribute", 0x00050002}}, 2, false, 7}),
    [](const testing::TestParamInfo<StyleCase>& i) { return i.param.name; });

TEST(MixedStyleLayoutTest, NoPaddingLowersTheLaterImageStarts) {
  QmpScheme s(156, ThisDevice(),
              With(QmpSettings({{0, 99, 90}, {100, 199, 50}}), {{"QMP Partition 1 Attribute", 0xFFFF0081}}));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(Of(s).m_part_image_start[1], 90u);
  ASSERT_FALSE(s.PowerUp({{{}, {100}, {}, {}}}).failed);
  // Image block 90 is the second partition's first block, skipping from its Start.
  EXPECT_EQ(s.Translate(90), (std::array<uint32_t, 4>{100, 101, 100, 100}));
  EXPECT_EQ(s.Translate(139)[1], 150u);
  const sim::OperationOutcome outside = s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(140); });
  ExpectAbort(outside, ERR_ADDRESS, "");
  EXPECT_EQ(LogLines(s.Host(), {"Partition#"}),
            (std::vector<std::string>{"Partition#0: start = 0x0, end = 0x63, length = 0x5A, (datafile start = #0) "
                                      "NO PADDING style = 0x1, maxBB = #10 [IN BLOCK]\n",
                                      "Partition#1: start = 0x64, end = 0xC7, length = 0x32, (datafile start = #90) "
                                      "style = 0x1, maxBB = #50 [IN BLOCK]\n"}));
}

TEST(MixedStyleLayoutTest, EndBeyondTheDeviceIsRefused) {
  QmpScheme s(156, ThisDevice(), QmpSettings({{0, 1024, 90}}));
  ExpectInitializeRefused(s, ERR_RUNTIME, "Partition End Address exceeds device size.", false);
}

// ---- the table partition ----------------------------------------------------------------------

// An 8-bit device of 64 blocks of 4 pages of 2048 + 64 bytes: four 528-byte sectors a
// page. Partition 1 is a skip partition from block 0, partition 2 the two-block table
// at the device end; DUT 1 has blocks 5 and 63 bad.
Geometry TableGeometry() {
  Geometry g = Bus(8, 2048, 64);
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = 4;
  g.max_bad_blocks = 6;
  return g;
}

std::vector<uint8_t> TableImage() {
  const Geometry g = TableGeometry();
  std::vector<uint8_t> image(std::size_t{g.dev_blocks} * g.BlockBytes());
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / g.BlockBytes());
  return image;
}

class MixedStyleTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scheme_.Initialize().failed);
    ASSERT_FALSE(scheme_.PowerUp({{{}, {5, 63}, {}, {}}}).failed);
  }

  // The page data of an image block's page under a host operation, and the mode.
  std::array<const uint8_t*, 4> Page(uint32_t op, uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode) {
    ImagePageInfo window = ImageWindow(image_, 0, 0);
    uint8_t* data[4] = {};
    const sim::OperationOutcome o =
        scheme_.Host().RunOperation(op, [&] { scheme_.Scheme()->PageDataGet(block, page, mode, data, window); });
    EXPECT_FALSE(o.failed) << AbortText(o);
    return {data[0], data[1], data[2], data[3]};
  }
  const uint8_t* ImagePage(uint32_t block, uint32_t page) const {
    return image_.data() + (uint64_t{block} * g_.pages_per_block + page) * g_.PageBytes();
  }

  Geometry g_ = TableGeometry();
  std::vector<uint8_t> image_ = TableImage();
  QmpScheme scheme_{156, g_, With(QmpSettings({{0, 61, 50}, {62, 63, 2}}), {{"QMP Partition 2 Style", 2}}),
                    [](sim::HostConfig& h) { h.image = TableImage(); }};
};

TEST_F(MixedStyleTableTest, ReverseSkipFromThePartitionEnd) {
  EXPECT_EQ(scheme_.Translate(63), (std::array<uint32_t, 4>{63, 62, 63, 63}));
  EXPECT_EQ(scheme_.Translate(62), (std::array<uint32_t, 4>{62, 61, 62, 62}));
  EXPECT_EQ(Of(scheme_).m_BBTablepagesPerBlock, 1u);
  EXPECT_EQ(Of(scheme_).m_BBTablepages, 2u);
  EXPECT_EQ(Of(scheme_).BB_QueryStyle(), 2);
  EXPECT_FALSE(Of(scheme_).BBMDisturbBlankCheck());
}

TEST_F(MixedStyleTableTest, TablePageByteForByte) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const auto data = Page(sim::kHostOpNone, 63, 0, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  ASSERT_TRUE(data[0] && data[1]);
  const uint8_t* image = ImagePage(63, 0);
  const uint8_t* page = data[1];
  // Sector 0: block 5 (byte 1, bits 2-3) and block 63 (byte 15, bits 6-7) bad.
  std::vector<uint8_t> map(512, 0xFF);
  map[1] = 0xF3;
  map[15] = 0x3F;
  EXPECT_EQ(std::vector<uint8_t>(page, page + 512), map);
  EXPECT_EQ(std::vector<uint8_t>(page + 512, page + 514), std::vector<uint8_t>(image + 512, image + 514));
  EXPECT_EQ(std::string(page + 514, page + 518), "Bbt0");
  uint8_t check[10];
  RS10ECC::Encode(map.data(), check);
  EXPECT_EQ(std::vector<uint8_t>(page + 518, page + 528), std::vector<uint8_t>(check, check + 10));
  // Sector 1: no blocks there, the version in its first spare byte, the erased code.
  const uint8_t* s1 = page + 528;
  EXPECT_EQ(std::vector<uint8_t>(s1, s1 + 512), std::vector<uint8_t>(512, 0xFF));
  EXPECT_EQ(s1[512], 1u);
  EXPECT_EQ(std::vector<uint8_t>(s1 + 513, s1 + 518), std::vector<uint8_t>(image + 528 + 513, image + 528 + 518));
  EXPECT_EQ(std::vector<uint8_t>(s1 + 518, s1 + 528),
            (std::vector<uint8_t>{0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14}));
  // DUT 0's table is clear.
  EXPECT_EQ(std::vector<uint8_t>(data[0], data[0] + 512), std::vector<uint8_t>(512, 0xFF));

  // The mirror on image block 62; the later pages are the image's.
  const uint8_t* mirror = Page(sim::kHostOpNone, 62, 0, mode)[1];
  EXPECT_EQ(std::string(mirror + 514, mirror + 518), "1tbB");
  const auto later = Page(sim::kHostOpNone, 63, 1, mode);
  EXPECT_EQ(later[1], ImagePage(63, 1));
}

TEST_F(MixedStyleTableTest, ProgramWritesTheTableBlockFirst) {
  EXPECT_EQ(Of(scheme_).m_table_block, 63u);
  std::array<uint32_t, 4> phys{};
  ASSERT_FALSE(scheme_.Host().RunOperation(sim::kHostOpProgram, [&] { phys = scheme_.Translate(0); }).failed);
  EXPECT_EQ(phys, (std::array<uint32_t, 4>{63, 62, 63, 63}));
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const auto first = Page(sim::kHostOpProgram, 0, 0, mode);
  EXPECT_EQ(std::string(first[1] + 514, first[1] + 518), "Bbt0");
  const auto second = Page(sim::kHostOpProgram, 0, 1, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_TRUE(std::equal(second[0], second[0] + g_.PageBytes(), ImagePage(63, 1)));
  const auto zero = Page(sim::kHostOpVerifyAfterProgram, 63, 1, mode);
  EXPECT_TRUE(std::equal(zero[0], zero[0] + g_.PageBytes(), ImagePage(0, 1)));
  // Reading goes block for block.
  EXPECT_EQ(Page(sim::kHostOpVerifyRead, 0, 1, mode)[0], ImagePage(0, 1));
}

// The read-back: each DUT's page as the engine reads it, one 16-bit unit a byte.
class MixedStyleReadBackTest : public MixedStyleTableTest {
 protected:
  std::vector<uint16_t> Words(const uint8_t* page) const {
    std::vector<uint16_t> words(g_.PageBytes());
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = page[i];
    return words;
  }
  int Analyze(std::array<std::vector<uint16_t>, 4>& pages, int index) {
    uint16_t* p[4] = {pages[0].data(), pages[1].data(), pages[2].data(), pages[3].data()};
    int answer = 0;
    EXPECT_FALSE(scheme_.Host()
                     .RunOperation(sim::kHostOpNone, [&] { answer = Of(scheme_).BB_TableAnalyzeResult(index, p); })
                     .failed);
    return answer;
  }
  std::array<std::vector<uint16_t>, 4> TablePages() {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    const auto data = Page(sim::kHostOpNone, 63, 0, mode);
    return {Words(data[0]), Words(data[1]), Words(data[2]), Words(data[3])};
  }
};

TEST_F(MixedStyleReadBackTest, TheTableComesBack) {
  int block = 0;
  int page = -1;
  EXPECT_EQ(Of(scheme_).BB_TableQueryPage(1, block, page), 1);
  EXPECT_EQ(block, 63);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(Of(scheme_).BB_TableQueryPage(2, block, page), 0);
  auto pages = TablePages();
  EXPECT_EQ(Of(scheme_).BB_InitialHandleBBMark(), 1);
  std::vector<uint8_t> info(64, 0xAA);
  EXPECT_EQ(Of(scheme_).BB_GetBadBlockInfo(info.data()), 0);
  EXPECT_EQ(Analyze(pages, 1), 1);
  EXPECT_EQ(Of(scheme_).BB_TableAnalyzeResult(2, nullptr), 0);
  EXPECT_EQ(Of(scheme_).BB_GetBadBlockInfo(info.data()), 1);
  std::vector<uint8_t> expected(64, 0);
  expected[5] = expected[63] = 0x02;
  EXPECT_EQ(info, expected);
}

TEST_F(MixedStyleReadBackTest, SignatureAndCodeChecks) {
  struct Spoil {
    std::string name;
    uint32_t byte;
    uint16_t value;
  };
  for (const Spoil& spoil : {Spoil{"signature", 517, '1'}, Spoil{"map_byte", 10, 0x3F}, Spoil{"check_byte", 520, 0}}) {
    auto pages = TablePages();
    pages[1][spoil.byte] = spoil.value;
    Of(scheme_).BB_InitialHandleBBMark();
    Analyze(pages, 0);
    std::vector<uint8_t> info(64, 0);
    EXPECT_EQ(Of(scheme_).BB_GetBadBlockInfo(info.data()), 0) << spoil.name;
    EXPECT_EQ(Of(scheme_).m_pages_found[1], -1) << spoil.name;
    EXPECT_EQ(Of(scheme_).m_pages_found[0], 0) << spoil.name;
  }
}

// ---- styles without skipping and the budget ----------------------------------------------------

TEST(MixedStyleNoSkipTest, BadBlockLeftOutOnItsDutOnly) {
  QmpScheme s(156, ThisDevice(), With(QmpSettings({{0, 99, 100}}), {{"QMP Partition 1 Style", 0}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {7}, {}}}).failed);
  EXPECT_EQ(s.Translate(7), (std::array<uint32_t, 4>{7, 7, 7, 7}));
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());
  EXPECT_EQ(s.Scheme()->BB_QueryStyle(), 0);
  std::vector<uint8_t> image(ThisDevice().BlockBytes() * 8, 0);
  ImagePageInfo window = ImageWindow(image, 0, 0);
  uint8_t* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(7, 2, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(data[2], nullptr);
  EXPECT_EQ(data[0], image.data() + (7 * 64 + 2) * ThisDevice().PageBytes());
}

TEST(MixedStyleBudgetTest, TooManyBadBlocksInAPartition) {
  for (const sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    QmpScheme s(156, ThisDevice(), With(QmpSettings({{0, 99, 98}, {100, 199, 90}}), {}),
                [&](sim::HostConfig& h) { h.report_policy = policy; });
    ASSERT_FALSE(s.Initialize().failed);
    ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {3, 50, 60}}}).failed);
    EXPECT_EQ(s.Refused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(
        LogLines(s.Host(), {"There are too many"}),
        std::vector<std::string>{"There are too many bad blocks(3) in partition#0 on DUT3, only #2 BB allowed\n"});
    ASSERT_EQ(s.Host().FailReports().size(), 1u);
    EXPECT_EQ(s.Host().FailReports()[0].op, AlgorithmTypes::BB_SCAN);
    EXPECT_EQ(s.Host().FailReports()[0].mask, 0x08);
  }
}

}  // namespace
}  // namespace bbm_test
