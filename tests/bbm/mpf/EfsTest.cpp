// The EFS schemes: settings and padding, the power-up checks of each scheme, the maps
// with the padding mapped or not, refusals and the destructors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EfsRows.h"
#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/QualcommEfs.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

BBMgr_EfsFamily& Efs(QmpScheme& s) { return *static_cast<BBMgr_EfsFamily*>(s.Scheme()); }

std::string AbortText(const sim::OperationOutcome& o) { return o.abort ? o.abort->Text() : "no abort"; }

std::vector<uint32_t> Blocks(uint32_t first, uint32_t last) {
  std::vector<uint32_t> out;
  for (uint32_t b = first; b <= last; ++b) out.push_back(b);
  return out;
}

// ---- defaults ---------------------------------------------------------------------------

class EfsDefaultsTest : public testing::TestWithParam<uint32_t> {};

// With no setting: boot/code 0..899, padding 900..1022 taken out of programming one by
// one (no commit), the EFS area from image and device block 1023.
TEST_P(EfsDefaultsTest, PaddingOfTheDefaultsIsNotProgrammed) {
  QmpScheme s(GetParam(), ThisDevice(), {});
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(Efs(s).m_boot_size, 900u);
  EXPECT_EQ(Efs(s).m_img_efs_start, 1023u);
  EXPECT_EQ(Efs(s).m_dev_efs_start, 1023u);
  EXPECT_EQ(Efs(s).m_padding, 123u);
  std::vector<RecordingHost::Selection> expected;
  for (uint32_t b = 900; b <= 1022; ++b) expected.push_back({false, 1, b, 0});
  EXPECT_EQ(s.Recorder().Selections(), expected);

  ASSERT_FALSE(s.PowerUp({{{5}, {}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(899)[1], 899u);
  EXPECT_EQ(s.Translate(899)[0], 900u);
  // The padding's first block: mapped on only by the scheme that skips through it.
  const uint32_t padding_block = GetParam() == 43 ? 901u : kNone;
  EXPECT_EQ(s.Translate(900)[0], padding_block);
}

INSTANTIATE_TEST_SUITE_P(Efs, EfsDefaultsTest, testing::Values(9u, 56u, 43u),
                         [](const auto& info) { return "scheme_" + std::to_string(info.param); });

// ---- power-up checks ----------------------------------------------------------------------

struct CheckCase {
  std::string name;
  uint32_t id;
  EfsSettings settings;
  uint32_t max_bad;
  std::array<std::vector<uint32_t>, 4> bad;
  std::vector<std::string> lines;  // the lines the check posts, in order; empty: accepted
  uint8_t reported;                // the mask of the one report, 0 for none
};

std::vector<CheckCase> CheckCases() {
  const EfsSettings kFsAt500{500, 450, 400};  // padding 100
  const EfsSettings kTight{500, 450, 495};    // padding 5
  const EfsSettings kDefaults{1023, 1023, 900};
  const std::string kStartBad = "Device FS Start block is bad on DUT 4.";
  const std::string kBefore = "There are too many bad blocks before the FS start on the device need:";
  std::vector<CheckCase> cases;
  cases.push_back({"fs_start_bad_9", 9, kFsAt500, 20, {{{500}, {}, {}, {}}}, {kStartBad}, 0x01});
  for (uint32_t id : {56u, 43u})
    cases.push_back({"fs_start_bad_" + std::to_string(id), id, kFsAt500, 20, {{{500}, {}, {}, {}}}, {}, 0});
  // Six bad blocks above the EFS start against five of padding.
  cases.push_back({"total_above_padding_56",
                   56,
                   kTight,
                   20,
                   {{{}, Blocks(600, 605), {}, {}}},
                   {"Reserved block array too small, need:6 blocks on DUT3 \n"},
                   0x02});
  for (uint32_t id : {9u, 43u})
    cases.push_back(
        {"total_above_padding_" + std::to_string(id), id, kTight, 20, {{{}, Blocks(600, 605), {}, {}}}, {}, 0});
  // 123 blocks of padding by default: 123 bad blocks below the EFS start fit, 124 do not.
  for (uint32_t id : {9u, 56u, 43u}) {
    cases.push_back({"padding_full_" + std::to_string(id), id, kDefaults, 200, {{{}, {}, Blocks(1, 123), {}}}, {}, 0});
    const std::string line = id == 56 ? "Reserved block array too small, need:124 blocks on DUT2 \n"
                                      : kBefore + "123 blocks of padding on DUT2 \n";
    cases.push_back(
        {"padding_short_" + std::to_string(id), id, kDefaults, 200, {{{}, {}, Blocks(1, 124), {}}}, {line}, 0x04});
  }
  // The EFS start block itself counts against the padding.
  cases.push_back({"padding_counts_fs_start_43", 43, {500, 450, 495}, 20, {{{}, {}, {}, Blocks(496, 500)}}, {}, 0});
  cases.push_back({"padding_counts_fs_start_43_over",
                   43,
                   {500, 450, 495},
                   20,
                   {{{}, {}, {}, Blocks(495, 500)}},
                   {kBefore + "5 blocks of padding on DUT1 \n"},
                   0x08});
  return cases;
}

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class EfsCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(EfsCheckTest, RefusesOnlyWhatTheSchemeChecks) {
  const CheckCase& c = GetParam();
  Geometry g = ThisDevice();
  g.max_bad_blocks = c.max_bad;
  for (sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    QmpScheme s(c.id, g, EfsSettingValues(c.settings), [&](sim::HostConfig& h) { h.report_policy = policy; });
    ASSERT_FALSE(s.Initialize().failed);
    const sim::OperationOutcome up = s.PowerUp(c.bad);
    ASSERT_FALSE(up.failed) << AbortText(up);
    const std::vector<std::string> posted =
        LogLines(s.Host(), {"Device FS", "There are", "Reserved", "Found too many"});
    EXPECT_EQ(posted, c.lines);
    const bool stop = policy == sim::ReportPolicy::kStop;
    std::vector<sim::FailReportRecord> reports;
    if (c.reported) reports.push_back({AlgorithmTypes::READ, c.reported, 0, 1, !stop});
    EXPECT_EQ(s.Host().FailReports(), reports);
    EXPECT_EQ(s.Refused(), stop && c.reported != 0);
    // A DUT the host lets go on is mapped like the others.
    if (!s.Refused()) {
      EXPECT_EQ(s.Translate(0)[0], 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Efs, EfsCheckTest, testing::ValuesIn(CheckCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the maps -------------------------------------------------------------------------------

struct Mapped {
  uint32_t logical;
  uint32_t scheme_9;  // 9 and 56
  uint32_t scheme_43;
};

// Device EFS start 100, image EFS start 95, boot/code 90 blocks: padding of 10. DUT 2 has
// bad blocks 10..17, so its boot/code partition ends on block 97.
TEST(EfsMapTest, BootPaddingAndEfsAreasOnTheirOwnBlocks) {
  const std::vector<Mapped> expected{
      {9, 9, 9},          {10, 18, 18},       {89, 97, 97},   {90, kNone, 98}, {91, kNone, 99},
      {92, kNone, kNone}, {94, kNone, kNone}, {95, 100, 100}, {96, 102, 102},  {1003, 1009, 1009},
  };
  for (uint32_t id : {9u, 56u, 43u}) {
    SCOPED_TRACE("scheme " + std::to_string(id));
    QmpScheme s(id, ThisDevice(), EfsSettingValues({100, 95, 90}));
    ASSERT_FALSE(s.Initialize().failed);
    s.Recorder().Forget();
    std::vector<uint32_t> bad = Blocks(10, 17);
    bad.push_back(101);
    ASSERT_FALSE(s.PowerUp({{{}, {}, bad, {}}}).failed);
    for (const Mapped& m : expected) {
      EXPECT_EQ(s.Translate(m.logical)[2], id == 43 ? m.scheme_43 : m.scheme_9) << "logical " << m.logical;
      if (m.logical < 90 || m.logical >= 95) {
        EXPECT_EQ(s.Translate(m.logical)[0], m.logical < 90 ? m.logical : m.logical + 5) << "logical " << m.logical;
      }
    }
    // Only the skipping scheme takes the padding blocks that would reach the EFS start
    // out of erasing.
    std::vector<RecordingHost::Selection> erase;
    if (id == 43)
      for (uint32_t b : {92u, 93u, 94u}) erase.push_back({false, 0, b, 0});
    EXPECT_EQ(s.Recorder().Selections(), erase);
    EXPECT_FALSE(s.Scheme()->BBMDisturbBlankCheck());
  }
}

// Image EFS start equal to the boot/code size: no padding, nothing taken out.
TEST(EfsMapTest, NoPaddingNoWithdrawal) {
  QmpScheme s(9, ThisDevice(), EfsSettingValues({100, 90, 90}));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_TRUE(s.Recorder().Selections().empty());
  ASSERT_FALSE(s.PowerUp({}).failed);
  EXPECT_EQ(s.Translate(89)[3], 89u);
  EXPECT_EQ(s.Translate(90)[3], 100u);
}

// ---- refusals -------------------------------------------------------------------------------

struct RefusalCase {
  std::string name;
  EfsSettings settings;
  std::function<void(sim::HostConfig&)> host;
  uint32_t code;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class EfsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(EfsRefusalTest, RefusesAndLeavesNothingBehind) {
  const RefusalCase& c = GetParam();
  for (uint32_t id : {9u, 56u, 43u}) {
    SCOPED_TRACE("scheme " + std::to_string(id));
    QmpScheme s(id, ThisDevice(), EfsSettingValues(c.settings), c.host);
    ExpectInitializeRefused(s, c.code, c.message, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Efs, EfsRefusalTest,
                         testing::Values(RefusalCase{"image_start_above_device_start",
                                                     {500, 501, 400},
                                                     {},
                                                     ERR_RUNTIME,
                                                     "Device FS start is less than the Image FS start."},
                                         RefusalCase{"boot_above_device_start",
                                                     {500, 500, 501},
                                                     {},
                                                     ERR_RUNTIME,
                                                     "Boot/Code Partition Size exceeds the Device FS start."},
                                         RefusalCase{"map_allocation_refused",
                                                     {500, 450, 400},
                                                     [](sim::HostConfig& h) { h.mem_fail_call = 2; },
                                                     ERR_RUNTIME,
                                                     "No Enough Memory!"}),
                         [](const auto& info) { return info.param.name; });

TEST(EfsTranslateTest, BlockOutsideTheDeviceIsAnAddressError) {
  QmpScheme s(43, ThisDevice(), {});
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({}).failed);
  const sim::OperationOutcome o = s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(1024); });
  ASSERT_TRUE(o.abort);
  EXPECT_EQ(o.abort->code, ERR_ADDRESS);
}

// ---- destructors ------------------------------------------------------------------------------

TEST(EfsDestructorTest, TracesDownTheClassTreeAndFreesTheMaps) {
  const std::vector<std::string> base{"BBMgr_Qualcomm: dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"};
  for (const auto& [id, own] : std::vector<std::pair<uint32_t, std::vector<std::string>>>{
           {9, {"BBMgr_QualcommEFS: dtor"}},
           {56, {"BBMgr_Qualcomm6280EFS: dtor", "BBMgr_QualcommEFS: dtor"}},
           {43, {"BBMgr_QualcommSkipEFS: dtor"}}}) {
    QmpScheme s(id, ThisDevice(), {});
    ASSERT_FALSE(s.Initialize().failed);
    EXPECT_GT(s.Host().Memory().BytesInUse(), 0u);
    sim::trace::Clear();
    s.Destroy();
    std::vector<std::string> lines = own;
    lines.insert(lines.end(), base.begin(), base.end());
    EXPECT_EQ(sim::trace::Lines(), lines) << "scheme " << id;
    EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u) << "scheme " << id;
  }
}

}  // namespace
}  // namespace bbm_test
