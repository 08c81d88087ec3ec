// "Mixed style Multiple Partition" of the boot area and file system (203): the compact
// image on the two partitions, the selection, the budgets and the refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

TEST(WrenfieldTest, DefaultLengthSelectsTheDataOfTheCompactImage) {
  QmpScheme s(203, ThisDevice(), {});
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  // 1024 - 20 - 8 = 996 file-system blocks from image block 4.
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "0..999+ 1000..1023 | ");
  ASSERT_FALSE(s.PowerUp({{{}, {2}, {}, {8, 9}}}).failed);
  EXPECT_TRUE(LogLines(s.Host(), {"Not enough"}).empty());
  const std::vector<std::array<uint32_t, 4>> expected{{0, 0, 0, 0}, {1, 1, 1, 1},  {2, 3, 2, 2},
                                                      {3, 4, 3, 3}, {8, 8, 8, 10}, {9, 9, 9, 11}};
  for (uint32_t b = 0; b < 6; ++b) EXPECT_EQ(s.Translate(b), expected[b]) << "image block " << b;
  EXPECT_EQ(s.Translate(999), (std::array<uint32_t, 4>{1003, 1003, 1003, 1005}));
  EXPECT_FALSE(s.Scheme()->BBMDisturbBlankCheck());
}

TEST(WrenfieldTest, BootAreaShortOnOneSocket) {
  QmpScheme s(203, ThisDevice(), {});
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {1, 2, 3, 4, 5}, {}}}).failed);
  EXPECT_FALSE(s.Refused());
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on skt 2 \n"});
  ASSERT_EQ(s.Host().FailReports().size(), 1u);
  EXPECT_EQ(s.Host().FailReports()[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(s.Host().FailReports()[0].mask, 0x04);
  // Blocks 0, 6 and 7 are left: the fourth boot block has none, the file system is whole.
  EXPECT_EQ(s.Translate(2)[2], 7u);
  EXPECT_EQ(s.Translate(3)[2], kNone);
  EXPECT_EQ(s.Translate(4)[2], 8u);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());
}

struct LengthCase {
  std::string name;
  uint32_t length;
  uint32_t bad_in_fs;
  bool short_line;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class WrenfieldLengthTest : public testing::TestWithParam<LengthCase> {};

// The setting's length leaves end - start - length + 1 spare blocks; below 20 they are
// the file system's budget, else the device's bad-block count is.
TEST_P(WrenfieldLengthTest, SpareBlocksSetTheBudget) {
  const LengthCase& c = GetParam();
  QmpScheme s(203, ThisDevice(), {{"Wrenfield FileSystem Partition Length", c.length}});
  ASSERT_FALSE(s.Initialize().failed);
  std::vector<uint32_t> bad;
  for (uint32_t i = 0; i < c.bad_in_fs; ++i) bad.push_back(100 + 3 * i);
  ASSERT_FALSE(s.PowerUp({{bad, {}, {}, {}}}).failed);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            c.short_line ? std::vector<std::string>{"Not enough blocks in partition 1 on skt 4 \n"}
                         : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Lengths, WrenfieldLengthTest,
                         testing::Values(LengthCase{"ten_spare_ten_bad", 1006, 10, false},
                                         LengthCase{"ten_spare_eleven_bad", 1006, 11, true},
                                         LengthCase{"twenty_spare_budget_of_the_device", 996, 20, false},
                                         LengthCase{"thirty_spare_budget_of_the_device", 986, 21, false}),
                         [](const testing::TestParamInfo<LengthCase>& i) { return i.param.name; });

TEST(WrenfieldTest, LengthBeyondThePartitionIsRefused) {
  QmpScheme s(203, ThisDevice(), {{"Wrenfield FileSystem Partition Length", 1017}});
  ExpectInitializeRefused(s, ERR_RUNTIME, "Invalid partition setting: Wrenfield FileSystem Partition Length", true);
}

}  // namespace
}  // namespace bbm_test
