// "Skip MPF KRVS": the CRC, the list and status pages with their codes, the selection,
// the partition checks, the work space and the destructor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "KrvsRows.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "ecc/Bch.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/BBMgr_Skip_MPF_KRVS.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

std::string AbortText(const sim::OperationOutcome& o) { return o.abort ? o.abort->Text() : "no abort"; }

TEST(KrvsCrcTest, RegisterFromTheFixedStart) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  // The register 0x6B11, its bytes exchanged.
  EXPECT_EQ(BBMgr_MPF_KRSV::CalcCRC(abc, 3), 0x116B);
  const uint8_t empty_list[] = {0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00};
  EXPECT_EQ(BBMgr_MPF_KRSV::CalcCRC(empty_list, 6), 0x34F7);
}

// This build's device; DUT 0 without bad blocks, DUT 1 with blocks 5 and 300.
class KrvsPagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scheme_.Initialize().failed);
    ASSERT_FALSE(scheme_.PowerUp({{{}, {5, 300}, {}, {}}}).failed);
  }

  // Each DUT's data for block 0's page, and the mode.
  std::array<const uint8_t*, 4> Page(uint32_t page, BadBlockMgr::DATA_MODE_E& mode) {
    image_.assign(ThisDevice().BlockBytes(), 0x5A);
    ImagePageInfo window = ImageWindow(image_, 0, 0);
    uint8_t* data[4] = {};
    const sim::OperationOutcome o = scheme_.Host().RunOperation(
        sim::kHostOpNone, [&] { scheme_.Scheme()->PageDataGet(0, page, mode, data, window); });
    EXPECT_FALSE(o.failed) << AbortText(o);
    return {data[0], data[1], data[2], data[3]};
  }

  static std::vector<uint8_t> Bytes(const uint8_t* p, uint32_t from, uint32_t to) { return {p + from, p + to}; }

  QmpScheme scheme_{237, ThisDevice(), KrvsSettings({{0, 99, 90}, {100, 1023, 900}})};
  std::vector<uint8_t> image_;
};

TEST_F(KrvsPagesTest, ListPageOnPagesZeroToTwo) {
  for (uint32_t page : {0u, 1u, 2u}) {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    const auto data = Page(page, mode);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
    ASSERT_TRUE(data[0] && data[1]);
    EXPECT_EQ(Bytes(data[0], 0, 8), (std::vector<uint8_t>{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00, 0x34, 0xF7}));
    EXPECT_EQ(Bytes(data[0], 8, 2048), std::vector<uint8_t>(2040, 0xFF));
    const uint16_t crc = BBMgr_MPF_KRSV::CalcCRC(data[1], 10);
    EXPECT_EQ(Bytes(data[1], 0, 12), (std::vector<uint8_t>{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x02, 0x00, 0x05, 0x01, 0x2C,
                                                           static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}));
  }
}

TEST_F(KrvsPagesTest, SpareAreaCarriesTheFourSectorCodes) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const uint8_t* list = Page(0, mode)[0];
  const uint8_t* spare = list + 2048;
  // Sectors 1 to 3 are all 0xFF.
  const std::vector<uint8_t> ff_code{0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A};
  uint8_t first[13];
  BCH_KRVS_ParityGet(list, first);
  EXPECT_EQ(Bytes(spare, 4, 17), std::vector<uint8_t>(first, first + 13));
  for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(Bytes(spare, 4 + 14 * i, 17 + 14 * i), ff_code) << "sector " << i;
  for (uint32_t at : {0u, 1u, 2u, 3u, 17u, 31u, 45u}) EXPECT_EQ(spare[at], 0xFF) << "spare byte " << at;
  EXPECT_EQ(Bytes(spare, 59, 64), std::vector<uint8_t>(5, 0xFF));
}

TEST_F(KrvsPagesTest, StatusPageOnPageThreeAndTheImageAfter) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const uint8_t* status = Page(3, mode)[1];
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(Bytes(status, 0, 17),
            (std::vector<uint8_t>{'S', 'T', 'A', 'T', 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xFF}));
  EXPECT_EQ(Bytes(status, 1264, 1272), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}));
  const uint16_t crc = BBMgr_MPF_KRSV::CalcCRC(status, 2020);
  EXPECT_EQ(Bytes(status, 2020, 2024),
            (std::vector<uint8_t>{static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc), 0xFF, 0xFF}));
  uint8_t code[13];
  BCH_KRVS_ParityGet(status, code);
  EXPECT_EQ(Bytes(status, 2048 + 4, 2048 + 17), std::vector<uint8_t>(code, code + 13));

  const auto image = Page(4, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(image[0], image_.data() + 4 * ThisDevice().PageBytes());
}

// ---- selection -------------------------------------------------------------------------------

// Partition 1 from block 10, partition 2 unused, partition 3 from 100: every block
// withdrawn, block 0 and the data selected again, one commit; block 0 stays on block 0.
TEST(KrvsSelectionTest, BlockZeroAndTheDataAreSelected) {
  QmpScheme s(237, ThisDevice(), KrvsSettings({{10, 99, 80}, {kNone, kNone, 0}, {100, 199, 90}}));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  std::vector<RecordingHost::Selection> expected;
  for (uint32_t b = 0; b < 1024; ++b) expected.push_back({false, 1, b, 0});
  expected.push_back({false, 1, 0, 1});
  for (uint32_t b = 10; b < 90; ++b) expected.push_back({false, 1, b, 1});
  for (uint32_t b = 100; b < 190; ++b) expected.push_back({false, 1, b, 1});
  expected.push_back({true, 0, 0, 0});
  EXPECT_EQ(s.Recorder().Selections(), expected);
  ASSERT_FALSE(s.PowerUp({{{}, {12}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(0), (std::array<uint32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(s.Translate(12)[1], 13u);
  EXPECT_EQ(s.Translate(100)[1], 100u);
}

TEST(KrvsSelectionTest, ShortageOnTheDutLine) {
  QmpScheme s(237, ThisDevice(), KrvsSettings({{0, 9, 8}, {10, 99, 80}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {2, 3, 4}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on DUT1 \n"});
  EXPECT_EQ(s.Translate(7)[3], kNone);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());
}

// ---- refusals ----------------------------------------------------------------------------------

std::vector<InitRefusal> RefusalCases() {
  const auto two = KrvsSettings({{0, 99, 90}, {100, 199, 90}});
  auto missing = two;
  missing.erase("QMP Partition 3 Attribute");
  const auto with = [](std::map<std::string, uint32_t> s, const std::string& name, uint32_t value) {
    s[name] = value;
    return s;
  };
  return {
      {"missing_attribute", 237, missing, {}, {}, ERR_RUNTIME, "Missing parameter: QMP Partition 3 Attribute", true},
      {"start_beyond_device",
       237,
       KrvsSettings({{1025, kNone, 0}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition Start Address is invalid value.",
       true},
      {"start_negative",
       237,
       KrvsSettings({{0x80000000u, kNone, 0}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition Start Address is invalid value.",
       true},
      {"length_one_past_device",
       237,
       KrvsSettings({{0, 1023, 1025}}),
       {},
       {},
       ERR_RUNTIME,
       "Partition Length is invalid value.",
       true},
      {"length_above_size",
       237,
       KrvsSettings({{0, 99, 101}}),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: QMP Partition 1 Length",
       true},
      {"partitions_meet",
       237,
       with(two, "QMP Partition 2 Start", 99),
       {},
       {},
       ERR_RUNTIME,
       "Invalid partition setting: QMP Partition 2 Start",
       true},
      {"main_area_of_1024_bytes",
       237,
       two,
       [](Geometry& g) { g.main_words = 512; },
       {},
       ERR_RUNTIME,
       "Page Size is not supported",
       true},
      {"work_space_one_byte_short",
       237,
       two,
       {},
       [](sim::HostConfig& h) { h.work_space_bytes = 0x4200 - 1; },
       ERR_WORKSPACE,
       "Work Space not large enough, check Database !!!",
       false},
      {"map_refused",
       237,
       two,
       {},
       [](sim::HostConfig& h) { h.mem_fail_call = 1; },
       ERR_RUNTIME,
       "No Enough Memory!",
       false},
  };
}

class KrvsRefusalTest : public testing::TestWithParam<InitRefusal> {};

TEST_P(KrvsRefusalTest, RefusesAndLeavesNothingBehind) { ExpectInitializeRefused(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Krvs, KrvsRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return info.param.name; });

TEST(KrvsAcceptTest, WholeDevicePartitionAndExactWorkSpace) {
  QmpScheme s(237, ThisDevice(), KrvsSettings({{0, 1023, 1024}}),
              [](sim::HostConfig& h) { h.work_space_bytes = 0x4200; });
  const sim::OperationOutcome init = s.Initialize();
  EXPECT_FALSE(init.failed) << AbortText(init);
}

TEST(KrvsDestructorTest, TracesAndGivesTheMapsBack) {
  QmpScheme s(237, ThisDevice(), KrvsSettings({{0, 99, 90}}));
  ASSERT_FALSE(s.Initialize().failed);
  sim::trace::Clear();
  s.Destroy();
  EXPECT_EQ(sim::trace::Lines(), (std::vector<std::string>{"BBMgr_MPF_KRSV: dtor", "BBMgr_Qualcomm: dtor",
                                                           "BBMgr_Skip: dtor", "BadBlockMgr: dtor"}));
  EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u);
}

}  // namespace
}  // namespace bbm_test
