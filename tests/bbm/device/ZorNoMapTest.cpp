// Schemes 127 and 169, the boot-area remap without a map: the geometry table, replacements
// by rank from the top of the boot area, and the count checks of both styles.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "schemes/device/BBMgr_ZOR_No_Map.h"
#include "schemes/device/BBMgr_ZOR_No_Map_Config.h"

namespace bbm_test {
namespace {

Geometry Boot2K() {
  Geometry g = Page2112(8, 512, 64, 40);
  g.img_blocks = 600;
  return g;
}

class ZorNoMapTest : public SchemeTest {
 protected:
  // Builds T, initialises it and reports DUT 0's bad blocks; the abort of the power-up.
  template <class T>
  std::optional<sim::AbortRecord> Powered(T*& s, const std::vector<uint32_t>& bad, sim::HostConfig config = {}) {
    Start(std::move(config));
    s = Ready<T>(Boot2K());
    if (!s) return LastAbort();
    return Raised([&] {
      s->NewDevicesNotify();
      for (uint32_t b : bad) s->ReportBadBlock(1, b);
      s->BadBlocksReadNotify();
    });
  }
  uint32_t Map(ZorNoMap* s, uint32_t logical) {
    uint32_t phys[4] = {};
    Raised([&] { s->BlockNumTranslate(logical, phys); });
    return phys[0];
  }
};

TEST_F(ZorNoMapTest, BootAreaFromTheGeometry) {
  BBMgrZOR_No_Map* s = nullptr;
  ASSERT_FALSE(Powered(s, {}));
  EXPECT_EQ(s->m_dwBootAreaBlocks, 512u);
  EXPECT_EQ(s->m_dwReservedBlocks, 32u);
  EXPECT_EQ(s->NumBlocksProgGet(), 480u);
  EXPECT_TRUE(Host().Selected(1, 479));
  EXPECT_FALSE(Host().Selected(1, 480));
  EXPECT_FALSE(Host().Selected(1, 511));
  Start();
  EXPECT_EQ(Make<BBMgrZOR_No_Map>(Page2112(16, 512, 64)), nullptr);  // 1024 words: no row
  ASSERT_TRUE(LastAbort());
  EXPECT_EQ(LastAbort()->code, ERR_ADDRESS);
  EXPECT_EQ(LastAbort()->message, "Device with these parameters is not found in table");
}

TEST_F(ZorNoMapTest, ReplacementsByRankFromTheTop) {
  struct Case {
    std::vector<uint32_t> bad;
    std::map<uint32_t, uint32_t> expected;
  } cases[] = {
      {{10, 20, 511}, {{10, 510}, {20, 509}, {11, 11}, {0, 0}}},
      {{10, 510, 511}, {{10, 509}}},
  };
  for (const Case& c : cases) {
    BBMgrZOR_No_Map* s = nullptr;
    ASSERT_FALSE(Powered(s, c.bad));
    for (const auto& [logical, phys] : c.expected) EXPECT_EQ(Map(s, logical), phys) << logical;
  }
}

std::vector<uint32_t> BlockRun(uint32_t first, uint32_t count) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

TEST_F(ZorNoMapTest, PoolTooSmall) {
  BBMgrZOR_No_Map* s = nullptr;
  const auto abort = Powered(s, BlockRun(1, 33));
  EXPECT_EQ(LinesEqual(Host().EventLog(), "Too many bad blocks in SKT4 (33 bad blks)"), 1u);
  EXPECT_EQ(Host().FailReports().size(), 1u);
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ADDRESS);
  EXPECT_EQ(abort->message, "Too many bad blocks in Device");
}

TEST_F(ZorNoMapTest, ConfigStyleCountsTheBootAreaAgainstItsSetting) {
  BBMgrZOR_No_Map_Config* s = nullptr;
  // Within the allowance (40): no count message, but the pool runs dry at the 33rd.
  const auto abort = Powered(s, BlockRun(1, 35), WithSettings({{"# of Allowable Bad Blocks in Boot Area", 40}}));
  EXPECT_EQ(s->m_dwAllowableBadBlocks, 40u);
  EXPECT_TRUE(Host().FailReports().empty());
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->message, "Too many bad blocks in Device");
  // Without the setting the allowance is the pool; blocks past the boot area do not count.
  ASSERT_FALSE(Powered(s, {3, 600, 601}, WithSettings({{"# of Allowable Bad Blocks in Boot Area", 0}})));
  EXPECT_EQ(LinesEqual(Host().EventLog(), "Too many bad blocks in Boot Storage Area of SKT4 (1 bad blks)"), 1u);
  EXPECT_EQ(Map(s, 3), 511u);
}

}  // namespace
}  // namespace bbm_test
