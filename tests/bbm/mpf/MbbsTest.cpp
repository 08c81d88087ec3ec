// "Multi bad block scheme multi partition style": the three groups' mappings, the
// withdrawal, the shortage reports and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "schemes/mpf/BBMgr_MBBS_MPF.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

const BBMgr_MBBS_MPF& Of(QmpScheme& s) { return *static_cast<const BBMgr_MBBS_MPF*>(s.Scheme()); }

struct Mbbs {
  uint32_t start;
  uint32_t length;
  uint32_t size;
};

std::map<std::string, uint32_t> MbbsSettings(const std::vector<Mbbs>& parts,
                                             const std::map<std::string, uint32_t>& more = {}) {
  std::map<std::string, uint32_t> s = more;
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string name = SettingName("ALG_MBBS: Partition ", static_cast<uint32_t>(n));
    s[name + " Start"] = parts[n].start;
    s[name + " Length"] = parts[n].length;
    s[name + " Size"] = parts[n].size;
  }
  return s;
}

// The defaults: partition 0 in place, partition 1 in pairs, partition 2 skipping. DUT 2
// has blocks 3, 13 and 20 bad.
TEST(MbbsTest, ThreeGroupsWithTheDefaults) {
  QmpScheme s(243, ThisDevice(), MbbsSettings({{0, 10, 10}, {10, 8, 8}, {18, 20, 30}}));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "| | | | | | | | | | | | | 1023..38 | | | | ");
  ASSERT_FALSE(s.PowerUp({{{}, {}, {3, 13, 20}, {}}}).failed);
  // Left out on DUT 2 by the map, read in place.
  EXPECT_EQ(Of(s).m_block_map[2][3], kNone);
  EXPECT_EQ(s.Translate(3), (std::array<uint32_t, 4>{3, 3, 3, 3}));
  EXPECT_EQ(s.Translate(11), (std::array<uint32_t, 4>{11, 11, 11, 11}));
  EXPECT_EQ(Of(s).m_block_map[2][12], kNone);
  EXPECT_EQ(Of(s).m_block_map[2][13], kNone);
  EXPECT_EQ(Of(s).m_block_map[1][12], 12u);
  EXPECT_EQ(s.Translate(19)[2], 19u);
  EXPECT_EQ(s.Translate(20)[2], 21u);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());

  std::vector<uint8_t> image(std::size_t{ThisDevice().BlockBytes()} * 4);
  ImagePageInfo window = ImageWindow(image, 0, 0);
  uint8_t* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(3, 1, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(data[2], nullptr);
  EXPECT_EQ(data[3], image.data() + (3u * 64 + 1) * ThisDevice().PageBytes());
}

// Both partitions in place; every block of partition 0 bad on DUT 0: the group stops
// there for that DUT, the others go on.
TEST(MbbsTest, PartitionWithoutAGoodBlockStopsItsGroup) {
  QmpScheme s(243, ThisDevice(),
              MbbsSettings({{4, 2, 2}, {6, 4, 4}, {10, 10, 10}},
                           {{"ALG_MBBS: BBS 0 partition", 1}, {"ALG_MBBS: BBS 1 partition", 1}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{4, 5}, {}, {}, {}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on SKT 4 \n"});
  ASSERT_EQ(s.Host().FailReports().size(), 1u);
  EXPECT_EQ(s.Host().FailReports()[0].mask, 0x01);
  EXPECT_EQ(Of(s).m_block_map[0][6], kNone);
  EXPECT_EQ(Of(s).m_block_map[1][6], 6u);
  EXPECT_EQ(Of(s).m_block_map[0][10], 10u);
}

TEST(MbbsTest, PairWithABadBlockLeftOutWhole) {
  QmpScheme s(243, ThisDevice(), MbbsSettings({{0, 4, 4}, {4, 8, 8}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {7}, {}, {}}}).failed);
  EXPECT_EQ(Of(s).m_block_map[1][6], kNone);
  EXPECT_EQ(Of(s).m_block_map[1][7], kNone);
  EXPECT_EQ(Of(s).m_block_map[1][5], 5u);
  EXPECT_EQ(Of(s).m_block_map[0][6], 6u);
  EXPECT_TRUE(LogLines(s.Host(), {"Not enough"}).empty());
}

TEST(MbbsTest, ThirdGroupShortIsReportedAndGoesOn) {
  QmpScheme s(243, ThisDevice(), MbbsSettings({{0, 2, 2}, {2, 2, 2}, {4, 8, 10}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {5, 6, 7}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 2 on SKT 1 \n"});
  EXPECT_EQ(s.Translate(4)[3], 4u);
  EXPECT_EQ(s.Translate(5)[3], 8u);
  EXPECT_EQ(s.Translate(10)[3], 13u);
  EXPECT_EQ(s.Translate(11)[3], kNone);
}

std::vector<InitRefusal> RefusalCases() {
  const std::vector<Mbbs> three{{0, 10, 10}, {10, 8, 8}, {18, 20, 30}};
  std::map<std::string, uint32_t> hole = MbbsSettings({{0, 10, 10}, {10, 8, 8}, {0, 0, 0}, {100, 10, 10}});
  hole.erase("ALG_MBBS: Partition 2 Start");
  return {
      {"length_above_size",
       243,
       MbbsSettings({{0, 11, 10}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition size too small for data.",
       true},
      {"inside_the_previous",
       243,
       MbbsSettings({{0, 10, 10}, {9, 8, 8}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition overlap.",
       true},
      {"used_after_an_unused", 243, hole, {}, {}, ERR_RUNTIME, "Partition overlap.", true},
      {"group_value_above_15",
       243,
       MbbsSettings(three, {{"ALG_MBBS: BBS 1 partition", 16}}),
       {},
       {},
       ERR_RUNTIME,
       "BBS Partition index error.",
       true},
      {"second_group_below_the_first",
       243,
       MbbsSettings(three, {{"ALG_MBBS: BBS 0 partition", 2}, {"ALG_MBBS: BBS 1 partition", 1}}),
       {},
       {},
       ERR_RUNTIME,
       "BBS Partition index error.",
       true},
      {"unused_partition_in_a_group",
       243,
       MbbsSettings({{0, 10, 10}}),
       {},
       {},
       ERR_RUNTIME,
       "BBS Partition index error.",
       true},
      {"odd_pair_partition",
       243,
       MbbsSettings({{0, 10, 10}, {10, 7, 7}}),
       {},
       {},
       ERR_RUNTIME,
       "BBS 2 must be aligned to 2.",
       true},
  };
}

class MbbsRefusalTest : public testing::TestWithParam<InitRefusal> {};
TEST_P(MbbsRefusalTest, InitializeRefuses) { ExpectInitializeRefused(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Settings, MbbsRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<InitRefusal>& i) { return i.param.name; });

}  // namespace
}  // namespace bbm_test
