// "Fenn MultiPartition": the reserves out of programming, the skip from each
// partition's first block, the reserve's translation, the budgets and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"

namespace bbm_test {
namespace {

std::map<std::string, uint32_t> FennSettings(uint32_t boot_max, uint32_t tokens_max, uint32_t tokens, uint32_t os) {
  return {{"FMP: BootCode Parition MaxBB", boot_max},
          {"FMP: Tokens Parition MaxBB", tokens_max},
          {"FMP: Tokens Parition Physical Block starts", tokens},
          {"FMP: OS Image Parition Physical Block starts", os}};
}

TEST(FennLayoutTest, ReservesWithdrawnAndEachPartitionSkipsFromItsStart) {
  QmpScheme s(93, ThisDevice(), FennSettings(10, 20, 100, 300));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "90..99 280..299 | ");
  ASSERT_FALSE(s.PowerUp({{{3}, {3, 100, 101}, {}, {300}}}).failed);
  EXPECT_FALSE(s.Refused());
  EXPECT_EQ(s.Translate(5), (std::array<uint32_t, 4>{6, 6, 5, 5}));
  // The tokens partition counts from its own start: block 3 is not in it.
  EXPECT_EQ(s.Translate(100), (std::array<uint32_t, 4>{100, 102, 100, 100}));
  EXPECT_EQ(s.Translate(300), (std::array<uint32_t, 4>{300, 300, 300, 301}));
  EXPECT_EQ(s.Scheme()->NumBlocksProgGet(), 1024u);
}

TEST(FennLayoutTest, ReserveBlockOnTheHighestBlockGoodEverywhere) {
  Geometry g = ThisDevice();
  g.img_blocks = 900;
  QmpScheme s(93, g, FennSettings(10, 20, 100, 300));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{1023}, {}, {1022, 1021}, {}}}).failed);
  EXPECT_EQ(s.Translate(95), (std::array<uint32_t, 4>{1020, 1020, 1020, 1020}));
  EXPECT_EQ(s.Translate(299), (std::array<uint32_t, 4>{1020, 1020, 1020, 1020}));
}

// The program count reaches the device top: no block is left above it.
TEST(FennLayoutTest, ReserveBlockBelowTheProgrammedBlocksIsRefused) {
  QmpScheme s(93, ThisDevice(), FennSettings(10, 20, 100, 300));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{1023}, {}, {1022, 1021}, {}}}).failed);
  ExpectAbort(s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(95); }), ERR_RUNTIME,
              "Too many BadBlocks ERROR: Please use another chip to load!");
}

TEST(FennLayoutTest, PastTheDeviceEndIsAnAddressError) {
  QmpScheme s(93, ThisDevice(), FennSettings(10, 20, 100, 300));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {1000}, {}}}).failed);
  EXPECT_EQ(s.Translate(1022)[2], 1023u);
  ExpectAbort(s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(1023); }), ERR_ADDRESS, "");
}

struct BudgetCase {
  std::string name;
  std::vector<uint32_t> bad;
  std::string line;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

class FennBudgetTest : public testing::TestWithParam<BudgetCase> {};

// Boot max 2, tokens max 2, tokens from 100, OS from 300; the bad blocks on DUT 2.
TEST_P(FennBudgetTest, CheckedPerDutUpToTheFirstFinding) {
  const BudgetCase& c = GetParam();
  for (const sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    QmpScheme s(93, ThisDevice(), FennSettings(2, 2, 100, 300), [&](sim::HostConfig& h) { h.report_policy = policy; });
    ASSERT_FALSE(s.Initialize().failed);
    ASSERT_FALSE(s.PowerUp({{{}, {}, c.bad, {}}}).failed);
    const std::vector<std::string> lines = LogLines(s.Host(), {"There are", "Found"});
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty());
      EXPECT_FALSE(s.Refused());
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
    ASSERT_EQ(s.Host().FailReports().size(), 1u);
    EXPECT_EQ(s.Host().FailReports()[0].op, AlgorithmTypes::READ);
    EXPECT_EQ(s.Host().FailReports()[0].mask, 0x04);
    EXPECT_EQ(s.Refused(), policy == sim::ReportPolicy::kStop);
  }
}

INSTANTIATE_TEST_SUITE_P(Budgets, FennBudgetTest,
                         testing::Values(BudgetCase{"within_both", {1, 2, 101, 300}, ""},
                                         BudgetCase{"tokens_start_counts_for_boot",
                                                    {1, 2, 100},
                                                    "There are too many bad blocks#3 in bootcode partition on DUT2 \n"},
                                         BudgetCase{"os_start_counts_for_tokens",
                                                    {101, 102, 300},
                                                    "There are too many bad blocks#3 in tokens partition on DUT2 \n"},
                                         BudgetCase{
                                             "boot_reported_first",
                                             {1, 2, 3, 101, 102, 103},
                                             "There are too many bad blocks#3 in bootcode partition on DUT2 \n"}),
                         [](const testing::TestParamInfo<BudgetCase>& i) { return i.param.name; });

// A boot partition the host let go on with: its last data block would land on the
// tokens partition's first block, so that DUT gets nothing for it.
TEST(FennLayoutTest, BlockPushedOutOfItsPartitionGetsNoData) {
  QmpScheme s(93, ThisDevice(), FennSettings(1, 2, 10, 300));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {2, 4}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(8)[1], 10u);
  std::vector<uint8_t> image(ThisDevice().BlockBytes() * 10, 0);
  ImagePageInfo window = ImageWindow(image, 0, 0);
  uint8_t* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(8, 0, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(data[1], nullptr);
  EXPECT_EQ(data[0], image.data() + 8 * ThisDevice().BlockBytes());
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(7, 0, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
}

std::vector<InitRefusal> RefusalCases() {
  const auto all = FennSettings(10, 20, 100, 300);
  const auto without = [&](const std::string& name) {
    auto s = all;
    s.erase(name);
    return s;
  };
  return {
      {"boot_max_missing",
       93,
       without("FMP: BootCode Parition MaxBB"),
       {},
       {},
       ERR_RUNTIME,
       "Missed Special Feature 'FMP: BootCode Parition MaxBB'",
       true},
      {"tokens_max_missing",
       93,
       without("FMP: Tokens Parition MaxBB"),
       {},
       {},
       ERR_RUNTIME,
       "Missed Special Feature 'FMP: Tokens Parition MaxBB'",
       true},
      {"tokens_start_missing",
       93,
       without("FMP: Tokens Parition Physical Block starts"),
       {},
       {},
       ERR_RUNTIME,
       "Missed FMP: Tokens Parition Physical Block starts'",
       true},
      {"os_start_missing",
       93,
       without("FMP: OS Image Parition Physical Block starts"),
       {},
       {},
       ERR_RUNTIME,
       "Missed FMP: OS Image Parition Physical Block starts'",
       true},
      {"boot_max_above_tokens_start",
       93,
       FennSettings(101, 20, 100, 300),
       {},
       {},
       ERR_RUNTIME,
       "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock",
       true},
      {"tokens_max_fills_the_partition",
       93,
       FennSettings(10, 200, 100, 300),
       {},
       {},
       ERR_RUNTIME,
       "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock",
       true},
      {"os_start_below_tokens_start",
       93,
       FennSettings(10, 0, 300, 100),
       {},
       {},
       ERR_RUNTIME,
       "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock",
       true},
  };
}

class FennRefusalTest : public testing::TestWithParam<InitRefusal> {};
TEST_P(FennRefusalTest, InitializeRefuses) { ExpectInitializeRefused(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Settings, FennRefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<InitRefusal>& i) { return i.param.name; });

}  // namespace
}  // namespace bbm_test
