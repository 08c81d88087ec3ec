// The skip-with-partition schemes (66, 120, 149) and the paired range of 215: page
// addresses to blocks, the selection, the walk, the boot area, the mark table, the
// shortage report and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "SmpRows.h"
#include "schemes/mpf/SmpFamily.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

std::map<std::string, uint32_t> Pages(const std::vector<std::array<uint32_t, 3>>& parts) {
  std::map<std::string, uint32_t> s{{"SMP Partition Number", static_cast<uint32_t>(parts.size())}};
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string name = SettingName("SMP Partition ", static_cast<uint32_t>(n + 1));
    s[name + " Start"] = parts[n][0];
    s[name + " End"] = parts[n][1];
    s[name + " Length"] = parts[n][2];
  }
  return s;
}

const BBMgr_SmpFamily& Of(QmpScheme& s) { return *static_cast<const BBMgr_SmpFamily*>(s.Scheme()); }

TEST(SmpLayoutTest, PageAddressesBecomeBlocks) {
  // 64 pages a block: 0..639 with 600 pages is blocks 0-9 with 10 data blocks; 640..1279
  // with 320 pages is blocks 10-19 with 5.
  QmpScheme s(149, ThisDevice(), Pages({{0, 639, 600}, {640, 1279, 320}}));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(Of(s).m_part_length[0], 10u);
  EXPECT_EQ(Of(s).m_part_reserve[0], 0u);
  EXPECT_EQ(Of(s).m_part_reserve[1], 5u);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "19..15 20..1023 | ");
  ASSERT_FALSE(s.PowerUp({{{}, {12}, {}, {}}}).failed);
  const std::vector<uint32_t> dut1{10, 11, 13, 14, 15, 16, 17, 18, 19, 20};
  for (uint32_t k = 10; k < 20; ++k) EXPECT_EQ(s.Translate(k)[1], dut1[k - 10]) << "logical " << k;
  EXPECT_EQ(s.Translate(12)[0], 12u);
  EXPECT_EQ(s.Translate(20)[1], kNone);
  EXPECT_FALSE(s.Scheme()->HasSpecialBBmark());
}

TEST(SmpLayoutTest, BlocksOutsideThePartitionsLeftOutUnderScheme66) {
  QmpScheme s(66, ThisDevice(), Pages({{0, 639, 640}, {1280, 1919, 640}}));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "10..19 30..1023 | ");
  ASSERT_TRUE(s.Scheme()->HasSpecialBBmark());
  ExpectMarkTable(s.Scheme()->GetSpecialBBmark(), 64, {{0, 1}});
}

TEST(SmpLayoutTest, ShortPartitionReportedAndItsLastDataBlockLeftOut) {
  QmpScheme s(149, ThisDevice(), Pages({{0, 639, 576}, {640, 1279, 320}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {2, 3}, {}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on DUT2 \n"});
  ASSERT_EQ(s.Host().FailReports().size(), 1u);
  EXPECT_EQ(s.Host().FailReports()[0].mask, 0x04);
  EXPECT_EQ(s.Translate(7)[2], 9u);
  EXPECT_EQ(s.Translate(8)[2], kNone);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());
}

TEST(SmpLayoutTest, EndOnTheBlockCountStopsThePowerUp) {
  QmpScheme s(149, ThisDevice(), Pages({{0, 1024 * 64, 640}}));
  ASSERT_FALSE(s.Initialize().failed);
  ExpectAbort(s.PowerUp({{{}, {}, {}, {}}}), ERR_ASSERT, "assert failed: endPart<m_dev_blocks");
}

// Partition 1 (blocks 0-3) is the boot area: blocks 0-2 carry the image's first block.
TEST(SmpBootTest, ImageFirstBlockInEveryBootBlockButTheLast) {
  const Geometry g = ThisDevice();
  std::vector<uint8_t> image(std::size_t{8} * g.BlockBytes());
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 251 + i / g.BlockBytes());
  QmpScheme s(120, g, Pages({{0, 192, 64}, {256, 511, 64}}), [&](sim::HostConfig& h) { h.image = image; });
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "0..2+ 3..3 7..5 8..1023 | ");
  EXPECT_EQ(Of(s).m_part_length[0], 3u);
  ASSERT_FALSE(s.PowerUp({{{}, {1}, {}, {}}}).failed);
  std::vector<uint8_t> window_bytes = image;
  ImagePageInfo window = ImageWindow(window_bytes, 0, 0);
  for (uint32_t block : {0u, 2u}) {
    uint8_t* data[4] = {};
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    ASSERT_FALSE(s.Host()
                     .RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(block, 5, mode, data, window); })
                     .failed);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    for (uint32_t d = 0; d < 4; ++d) {
      ASSERT_NE(data[d], nullptr) << "block " << block << " DUT" << d;
      EXPECT_TRUE(std::equal(data[d], data[d] + g.PageBytes(), image.begin() + 5 * g.PageBytes()));
    }
  }
  EXPECT_EQ(s.Translate(2)[1], 3u);
}

// ---- the paired range -------------------------------------------------------------------------

struct PairCase {
  std::string name;
  std::vector<uint32_t> bad;
  std::vector<std::pair<uint32_t, uint32_t>> expected;  // logical, physical
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class SmpPairTest : public testing::TestWithParam<PairCase> {};

// Partition blocks 0-63 with 40 data blocks, the range 8-15; the bad blocks on DUT 3.
TEST_P(SmpPairTest, PairsPassedOverWhole) {
  const PairCase& c = GetParam();
  auto settings = Pages({{0, 63 * 64, 40 * 64}});
  settings["SWP: Special Range Start Block"] = 8;
  settings["SWP: Special Range End Block"] = 15;
  QmpScheme s(215, ThisDevice(), settings);
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, c.bad}}).failed);
  for (const auto& [logical, phys] : c.expected) EXPECT_EQ(s.Translate(logical)[3], phys) << "logical " << logical;
}

INSTANTIATE_TEST_SUITE_P(
    Range, SmpPairTest,
    testing::Values(
        PairCase{"one_bad_in_the_range_one_after",
                 {10, 20},
                 {{9, 9}, {10, 12}, {11, 13}, {12, 14}, {13, 15}, {14, 16}, {15, 17}, {16, 18}, {17, 19}, {18, 21}}},
        PairCase{"a_bad_pair_passed_once", {10, 11, 20}, {{10, 12}, {15, 17}, {16, 18}, {18, 21}}},
        PairCase{"pairs_from_where_the_walk_stands",
                 {5},
                 {{5, 6}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {14, 15}, {15, 16}, {16, 17}}},
        PairCase{"a_pair_after_a_bad_pair", {8, 11}, {{8, 12}, {9, 13}, {14, 18}, {16, 20}}}),
    [](const testing::TestParamInfo<PairCase>& i) { return i.param.name; });

TEST(SmpPairTest, DefaultRangeLiesInNoPartition) {
  QmpScheme s(215, ThisDevice(), Pages({{0, 63 * 64, 40 * 64}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {10}}}).failed);
  EXPECT_EQ(s.Translate(10)[3], 11u);
  EXPECT_EQ(s.Translate(11)[3], 12u);
}

// ---- refusals ----------------------------------------------------------------------------------

std::vector<InitRefusal> RefusalCases() {
  const auto two = Pages({{0, 639, 640}, {640, 1279, 320}});
  const auto with = [](std::map<std::string, uint32_t> s, const std::string& name, uint32_t value) {
    s[name] = value;
    return s;
  };
  auto no_length = two;
  no_length.erase("SMP Partition 2 Length");
  std::vector<std::array<uint32_t, 3>> many(29, {0, 0, 0});
  for (uint32_t n = 0; n < 29; ++n) many[n] = {n * 64, n * 64, 64};
  auto seventeen = Pages(many);
  seventeen["SMP Partition Number"] = 17;
  return {
      {"number_missing", 149, {}, {}, {}, ERR_RUNTIME, "Missing parameter: SMP Partition Number", true},
      {"length_missing", 149, no_length, {}, {}, ERR_RUNTIME, "Missing parameter: SMP Partition 2 Length", true},
      {"twenty_nine_partitions",
       66,
       Pages(many),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition Number",
       true},
      {"seventeen_partitions",
       149,
       seventeen,
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition Number",
       true},
      {"boot_scheme_without_a_partition",
       120,
       with({}, "SMP Partition Number", 0),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition Number",
       true},
      {"end_beyond_device",
       149,
       Pages({{0, 1025 * 64, 64}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition End Address exceeds device size.",
       true},
      {"end_below_start",
       149,
       Pages({{640, 0, 0}}),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition 1 End",
       true},
      {"length_above_size",
       149,
       with(two, "SMP Partition 2 Length", 641),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition 2 Length",
       true},
      {"partitions_meet",
       149,
       with(two, "SMP Partition 2 Start", 639),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: SMP Partition 2 Start",
       true},
      {"mark_offset_on_the_terminator",
       66,
       with(with(two, "Special BB Mark Valid", 1), "Bad Block Marker Offset", 63),
       {},
       {},
       ERR_RUNTIME,
       "Bad Block Marker Offset exceeds mark table size.",
       true},
      {"work_space_below_one_block",
       120,
       two,
       {},
       [](sim::HostConfig& h) { h.work_space_bytes = 64 * 2112 - 1; },
       ERR_WORKSPACE,
       "Work Space not large enough, check Database !!!",
       true},
      {"odd_special_range",
       215,
       with(with(two, "SWP: Special Range Start Block", 100), "SWP: Special Range End Block", 102),
       {},
       {},
       ERR_RUNTIME,
       "The special Range must have even number of blocks!",
       true},
  };
}

class SmpRefusalTest : public testing::TestWithParam<InitRefusal> {};
TEST_P(SmpRefusalTest, InitializeRefuses) { ExpectInitializeRefused(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Settings, SmpRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<InitRefusal>& i) { return i.param.name; });

// Descending partitions: each keeps its own blocks, the rest is left out.
TEST(SmpLayoutTest, PartitionsInAnyOrder) {
  QmpScheme s(66, ThisDevice(), Pages({{1280, 1919, 320}, {0, 639, 640}}));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "29..25 10..19 30..1023 | ");
  ASSERT_FALSE(s.PowerUp({{{}, {3}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(20)[1], 20u);
  EXPECT_EQ(s.Translate(2)[1], 2u);
  EXPECT_EQ(s.Translate(3)[1], 4u);
}

TEST(SmpPairTest, TwoBlockRangeTaken) {
  auto settings = Pages({{0, 639, 640}});
  settings["SWP: Special Range Start Block"] = 100;
  settings["SWP: Special Range End Block"] = 101;
  QmpScheme s(215, ThisDevice(), settings);
  EXPECT_FALSE(s.Initialize().failed);
}

}  // namespace
}  // namespace bbm_test
