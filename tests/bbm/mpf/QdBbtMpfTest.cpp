// "Skip_QD_BBT_MPF": the selection of the partitions' data and the table pair, the walk,
// the pair over the last two logical blocks, a partition reaching into them, the
// shortage report and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// 2048 main bytes on an 8-bit bus: the page the tables are for.
Geometry QdGeometry() { return Bus(8, 2048, 64); }

std::map<std::string, uint32_t> QdMpfSettings(const std::vector<Partition>& parts) {
  std::map<std::string, uint32_t> s = QmpSettings(parts);
  for (uint32_t n = 1; n <= 16; ++n) s[SettingName("QMP Partition ", n, " Attribute")] = 7;
  return s;
}

TEST(QdBbtMpfTest, DataAndTablePairSelected) {
  QmpScheme s(244, QdGeometry(), QdMpfSettings({{0, 99, 90}}));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "0..1023 0..89+ 1023..1022+ | ");
  ASSERT_FALSE(s.PowerUp({{{}, {5, 1023}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(5), (std::array<uint32_t, 4>{5, 6, 5, 5}));
  EXPECT_EQ(s.Translate(89), (std::array<uint32_t, 4>{89, 90, 89, 89}));
  EXPECT_EQ(s.Translate(1023), (std::array<uint32_t, 4>{1023, 1022, 1023, 1023}));
  EXPECT_EQ(s.Translate(1022), (std::array<uint32_t, 4>{1022, 1021, 1022, 1022}));
  EXPECT_EQ(s.Translate(500)[0], kNone);
}

// Partition 1 runs to the device end: logical 1022 and 1023 are the table pair, and on
// DUT 1 (block 1000 bad) logical 1021 would land on BBT1.
TEST(QdBbtMpfTest, PartitionReachingIntoTheTableBlocks) {
  const Geometry g = QdGeometry();
  QmpScheme s(244, g, QdMpfSettings({{900, 1023, 124}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {1000}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(1021), (std::array<uint32_t, 4>{1021, 1022, 1021, 1021}));
  EXPECT_EQ(s.Translate(1022)[1], 1022u);
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * 1024);
  ImagePageInfo window = ImageWindow(image, 0, 0);
  const auto page = [&](uint32_t block, uint32_t p, BadBlockMgr::DATA_MODE_E& mode) {
    std::array<uint8_t*, 4> data{};
    EXPECT_FALSE(
        s.Host()
            .RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(block, p, mode, data.data(), window); })
            .failed);
    return data;
  };
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  auto data = page(1021, 3, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(data[1], nullptr);
  EXPECT_EQ(data[0], image.data() + (1021u * 64 + 3) * g.PageBytes());
  // BBT0's header names each DUT's count; the later pages are the image's.
  data = page(1023, 0, mode);
  ASSERT_TRUE(data[0] && data[1]);
  EXPECT_EQ(std::string(data[1], data[1] + 3), "BBT");
  EXPECT_EQ(std::vector<uint8_t>(data[1] + 16, data[1] + 20), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(data[0] + 16, data[0] + 20), (std::vector<uint8_t>{0, 0, 0, 0}));
  data = page(1023, 2, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(data[1], image.data() + (1023u * 64 + 2) * g.PageBytes());
}

TEST(QdBbtMpfTest, ShortPartitionOnTheDutLine) {
  QmpScheme s(244, QdGeometry(), QdMpfSettings({{0, 9, 8}, {10, 99, 80}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {2, 3, 4}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on DUT1 \n"});
  EXPECT_EQ(s.Translate(7)[3], kNone);
  EXPECT_EQ(s.Translate(10)[3], 10u);
}

std::vector<InitRefusal> RefusalCases() {
  const auto one = QdMpfSettings({{0, 99, 90}});
  auto missing = one;
  missing.erase("QMP Partition 3 Attribute");
  auto unused_end = one;
  unused_end["QMP Partition 2 End"] = 1025;
  const auto geometry = [](Geometry& g) { g = QdGeometry(); };
  return {
      {"missing_attribute",
       244,
       missing,
       geometry,
       {},
       ERR_RUNTIME,
       "Missing parameter: QMP Partition 3 Attribute",
       true},
      {"unused_end_beyond_device",
       244,
       unused_end,
       geometry,
       {},
       ERR_RUNTIME,
       "Partition End Address exceeds device size.",
       true},
      {"start_beyond_device",
       244,
       QdMpfSettings({{1025, kNone, 0}}),
       geometry,
       {},
       ERR_RUNTIME,
       "Partition Start Address is invalid value.",
       true},
      {"length_past_device",
       244,
       QdMpfSettings({{900, 1023, 125}}),
       geometry,
       {},
       ERR_RUNTIME,
       "Partition Length is invalid value.",
       true},
      {"partitions_meet",
       244,
       QdMpfSettings({{0, 99, 90}, {99, 199, 90}}),
       geometry,
       {},
       ERR_RUNTIME,
       "Invalid partition setting: QMP Partition 2 Start",
       true},
      {"work_space_short", 244, one, geometry, [](sim::HostConfig& h) { h.work_space_bytes = 16 * 2112 - 1; },
       ERR_WORKSPACE, "Work Space not large enough, check Database !!!", false},
  };
}

class QdBbtMpfRefusalTest : public testing::TestWithParam<InitRefusal> {};
TEST_P(QdBbtMpfRefusalTest, InitializeRefuses) { ExpectInitializeRefused(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Settings, QdBbtMpfRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<InitRefusal>& i) { return i.param.name; });

}  // namespace
}  // namespace bbm_test
