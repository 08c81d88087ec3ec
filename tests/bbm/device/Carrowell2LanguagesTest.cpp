// Scheme 65, "Carrowell2" with language groups: the group count setting, the group bases,
// the single block, pairs and runs of four of its dynamic area.
#include <gtest/gtest.h>

#include "Carrowell2Rows.h"
#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_Carrowell2_1_27.h"

namespace bbm_test {
namespace {

constexpr const char* kCount = "Carrowell2 - language cnt";

class Carrowell2LanguagesTest : public SchemeTest {};

TEST_F(Carrowell2LanguagesTest, GroupsEndAtTheDeviceEnd) {
  for (const auto& [count, bases] : {std::pair<uint32_t, std::vector<uint32_t>>{4, {2504, 2902, 3300, 3698}},
                                     std::pair<uint32_t, std::vector<uint32_t>>{5, {2106, 2504, 2902, 3300, 3698}}}) {
    Start(WithSettings({{kCount, count}}));
    auto* s = Ready<BBMgr_Carrowell2_1>(Page528(8, 4096, 1, 20));
    ASSERT_NE(s, nullptr) << LastAbort()->Text();
    for (uint32_t g = 0; g < bases.size(); ++g) EXPECT_EQ(s->GroupBase(g), bases[g]) << count << " " << g;
  }
}

TEST_F(Carrowell2LanguagesTest, CountOutsideFourAndFiveIsRefused) {
  for (uint32_t count : {3u, 6u}) {
    Start(WithSettings({{kCount, count}}));
    EXPECT_EQ(Ready<BBMgr_Carrowell2_1>(Carrowell2Geometry()), nullptr);
    ASSERT_TRUE(LastAbort());
    EXPECT_EQ(LastAbort()->code, ERR_RUNTIME);
    EXPECT_EQ(LastAbort()->message, "Parameter out of range: Carrowell2 - language cnt ");
    EXPECT_EQ(Host().ImageBufGetCalls(), 0u);
  }
  Start();
  EXPECT_EQ(Ready<BBMgr_Carrowell2_1>(Carrowell2Geometry()), nullptr);
  EXPECT_EQ(LastAbort()->message, "Missing parameter: Carrowell2 - language cnt");
}

class Carrowell2LanguagesBench : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad) {
    BenchSetup setup;
    setup.scheme_id = 65;
    setup.geometry = Carrowell2Geometry();
    setup.settings = {{kCount, 4}};
    setup.bad = std::move(bad);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  uint32_t Slot(uint32_t dut, uint32_t slot) { return Be32(ManagementPage(*bench, dut).data(), 10 + 4 * slot) / 1024; }
  std::optional<SchemeBench> bench;
};

TEST_F(Carrowell2LanguagesBench, DynamicAreaWithoutBadBlocks) {
  Start({});
  const uint32_t expected[] = {1, 65, 65, 66, 68, 68, 70, 70, 72, 72, 74, 74, 76, 76, 78, 78, 80, 80, 84, 84, 88, 88,
                               129, 129, 385, 385, 449};
  for (uint32_t s = 0; s < 27; ++s) EXPECT_EQ(Slot(0, s), expected[s]) << "slot " << s;
  for (uint32_t l = 66; l <= 87; ++l) EXPECT_EQ(Translate(*bench, l)[0], l) << l;
  EXPECT_EQ(Translate(*bench, 100)[0], 128u);
  ExpectManagementCodes(ManagementPage(*bench, 0));
}

TEST_F(Carrowell2LanguagesBench, BadBlock65MovesTheSingleBlockAndThePairs) {
  Start({{{}, {}, {65}, {}}});
  EXPECT_EQ(Slot(2, 2), 66u);
  EXPECT_EQ(Slot(2, 3), 67u);
  EXPECT_EQ(Translate(*bench, 65)[2], 66u);
  EXPECT_EQ(Translate(*bench, 66)[2], 67u);
  EXPECT_EQ(Translate(*bench, 65)[0], 65u);
}

}  // namespace
}  // namespace bbm_test
