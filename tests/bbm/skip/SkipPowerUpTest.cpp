// What the whole-device skip variants find and report at power-up, and how the host's
// answers decide.
#include <gtest/gtest.h>

#include "AlgorithmTypes.h"
#include "ErrorCodes.h"
#include "SkipTestSupport.h"

namespace bbm_test::skip {
namespace {

// The event log without the scheme's name and the per-socket bad-block lines (long
// ones go on in lines of their own that start with a blank).
std::vector<std::string> Findings(SchemeBench& bench) {
  std::vector<std::string> out;
  for (const std::string& line : bench.Host().EventLog())
    if (line.rfind("Skt", 0) != 0 && line.rfind("Bad blocking scheme = ", 0) != 0 && line.rfind(' ', 0) != 0)
      out.push_back(line);
  return out;
}

std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RequiredGoodAreaTest, ReportsAnAreaBlockInsteadOfListingIt) {
  auto bench = PoweredUp(SetupFor(88, LargePage8(), {3, 40}));
  ASSERT_TRUE(bench);
  const std::vector<sim::FailReportRecord> reports = bench->Host().FailReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(reports[0].mask, 0x02);
  EXPECT_EQ(reports[0].address, 0x3800u);
  EXPECT_EQ(reports[0].data, 0);
  const auto& log = bench->Host().EventLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Skt3 bad blocks= < 2> found(only  1 listed) 40,"), log.end());
  EXPECT_EQ(bench->Scheme()->m_bad_blk_cnt[1], 1u);
}

TEST(RequiredGoodAreaTest, ReportsABadBlock0AtItsAreaAddressOnly) {
  auto bench = PoweredUp(SetupFor(88, LargePage8(), {0}));
  ASSERT_TRUE(bench);
  ASSERT_EQ(bench->Host().FailReports().size(), 1u);
  EXPECT_EQ(bench->Host().FailReports()[0].address, 0x800u);
  EXPECT_TRUE(Findings(*bench).empty());
  EXPECT_FALSE(bench->PowerUpRefused());
}

// The host's answer to an area block decides the power-up; going on writes the block.
struct AreaAnswerCase {
  sim::ReportPolicy policy;
  bool powers_up;
};

class RequiredGoodAnswerTest : public testing::TestWithParam<AreaAnswerCase> {};

TEST_P(RequiredGoodAnswerTest, TheHostDecides) {
  Geometry g = LargePage8();
  g.pages_per_block = 1;
  BenchSetup setup = SetupFor(94, g, {119, 120},
                              {{"Required good block area: Start block", 100},
                               {"Required good block area: Number of blocks", 20}});
  setup.image_blocks = 125;
  setup.report_policy = GetParam().policy;
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Initialize());
  EXPECT_EQ(bench.PowerUp(), GetParam().powers_up);
  ASSERT_EQ(bench.Host().FailReports().size(), 1u);
  EXPECT_EQ(bench.Host().FailReports()[0].address, 119u * 4096 + 2048);
  if (!GetParam().powers_up) {
    ASSERT_TRUE(bench.LastAbort());
    EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
    return;
  }
  ASSERT_TRUE(bench.Program());
  EXPECT_EQ(bench.ImageBlockIn(1, 119), 119u);
  EXPECT_EQ(bench.ImageBlockIn(1, 121), 120u);
  EXPECT_FALSE(bench.Flash(1).Owner(120));
}

INSTANTIATE_TEST_SUITE_P(Answers, RequiredGoodAnswerTest,
                         testing::Values(AreaAnswerCase{sim::ReportPolicy::kGoOn, true},
                                         AreaAnswerCase{sim::ReportPolicy::kStop, false}));

// Findings of the schemes that check more than the base, or less.
struct FindingCase {
  std::string name;
  uint32_t id;
  Geometry geometry;
  std::vector<uint32_t> bad;
  sim::ReportPolicy policy;
  std::vector<std::string> findings;
  bool refused;
  Settings settings = {};
  friend void PrintTo(const FindingCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<FindingCase> FindingCases() {
  using P = sim::ReportPolicy;
  const Geometry dev = ThisDevice();
  const Settings area{{"Required good block area: Start block", 0}, {"Required good block area: Number of blocks", 10}};
  const std::string ifbs = "\tIFBS block of DUT2\tis bad\n";
  const std::string mbbs = "\tMBBS block of DUT2\tis bad\n";
  const std::string block0 = "Block 0 is bad on Skt3";
  return {
      {"sdkt4c_ifbs", 146, dev, {1, 7}, P::kGoOn, {ifbs}, false},
      {"sdkt4c_ifbs_host_stops", 146, dev, {1, 7}, P::kStop, {ifbs}, true},
      {"sdkt4c_mbbs_after_base", 146, dev, {0}, P::kGoOn, {block0, mbbs}, false},
      {"sdkt4c_base_stops_first", 146, dev, {0, 1}, P::kStop, {block0}, true},
      {"zone1000_23_in_zone1", 21, Zoned(2048), Consecutive(1100, 23), P::kGoOn, {"Too many bad blocks in DUT2 (Zone 1: 23 blks)"}, false},
      {"zone1000_23_in_zone1_host_stops", 21, Zoned(2048), Consecutive(1100, 23), P::kStop,
       {"Too many bad blocks in DUT2 (Zone 1: 23 blks)"}, true},
      {"zone1000_22_in_zone1", 21, Zoned(2048), Consecutive(1100, 22), P::kStop, {}, false},
      {"zone1000_first_zone_only", 21, Zoned(2048), Joined(Consecutive(100, 23), Consecutive(1100, 10)), P::kGoOn,
       {"Too many bad blocks in DUT2 (Zone 0: 23 blks)"}, false},
      {"zone1000_base_stops_first", 21, Zoned(2048), Joined({0}, Consecutive(1100, 23)), P::kStop, {block0}, true},
      {"zone2_checks_no_zone", 54, Zoned(2048), Consecutive(1100, 23), P::kStop, {}, false},
      {"check_image_ecc_block0_exempt", 254, dev, {0}, P::kStop, {}, false},
      {"check_image_ecc_area_past_block0", 254, dev, {0, 5}, P::kStop, {"Bad block in Required good block area on Skt3"}, true,
       area},
  };
}

class SkipFindingTest : public testing::TestWithParam<FindingCase> {};

TEST_P(SkipFindingTest, PostsAndReports) {
  const FindingCase& c = GetParam();
  BenchSetup setup = SetupFor(c.id, c.geometry, c.bad, c.settings);
  setup.report_policy = c.policy;
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Initialize());
  bench.PowerUp();
  EXPECT_FALSE(bench.LastAbort()) << bench.LastAbort()->Text();
  EXPECT_EQ(Findings(bench), c.findings);
  EXPECT_EQ(bench.Host().FailReports().size(), c.findings.size());
  for (const sim::FailReportRecord& r : bench.Host().FailReports()) EXPECT_EQ(r.mask, 0x02);
  EXPECT_EQ(bench.PowerUpRefused(), c.refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipFindingTest, testing::ValuesIn(FindingCases()),
                         CaseName());

// A zone with more bad blocks than spare blocks stops the job where its blocks run out
// instead of spilling into the next zone.
struct ZoneOverflowCase {
  uint32_t id;
  uint32_t bad_in_zone0;
  bool fits;
  uint32_t first_of_zone1;  // the logical block in physical 1024
};

class ZoneOverflowTest : public testing::TestWithParam<ZoneOverflowCase> {};

TEST_P(ZoneOverflowTest, NeverSpillsIntoTheNextZone) {
  const ZoneOverflowCase& c = GetParam();
  BenchSetup setup = SetupFor(c.id, Zoned(2048), Consecutive(1, c.bad_in_zone0));
  setup.image_blocks = 2048;
  auto bench = PoweredUp(setup);
  ASSERT_TRUE(bench);
  EXPECT_EQ(bench->Program(), c.fits);
  EXPECT_TRUE(bench->Faults(false).empty());
  if (c.fits) {
    EXPECT_EQ(bench->ImageBlockIn(1, 1023), c.first_of_zone1 - 1);
    EXPECT_EQ(bench->ImageBlockIn(1, 1024), c.first_of_zone1);
    return;
  }
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_ADDRESS);
  for (uint32_t b = 1024; b < 2048; ++b) ASSERT_FALSE(bench->Flash(1).Owner(b)) << b;
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneOverflowTest,
                         testing::Values(ZoneOverflowCase{21, 23, true, 1001}, ZoneOverflowCase{21, 24, false, 0},
                                         ZoneOverflowCase{54, 24, true, 1000}, ZoneOverflowCase{54, 25, false, 0}),
                         [](const auto& info) {
                           return "id" + std::to_string(info.param.id) + "_" + std::to_string(info.param.bad_in_zone0) + "_bad";
                         });

}  // namespace
}  // namespace bbm_test::skip
