// Scheme 275, "RBAZRK25": relocation into the reserved area from the top down, the two map
// copies, the map page with its codes, and the refusals.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_RBA_ZRK25.h"
#include "schemes/device/Bch4Gf14.h"

namespace bbm_test {
namespace {

// 2048 blocks of two pages of 512 + 16 bytes.
Geometry Zrk() { return Page528(8, 2048, 2, 20); }

class RbaZrk25Test : public testing::Test {
 protected:
  bool Start(std::array<std::vector<uint32_t>, 4> bad, sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
    BenchSetup setup = DeviceSetup(275, Zrk(), std::move(bad));
    setup.report_policy = policy;
    bench.emplace(setup);
    EXPECT_TRUE(bench->Initialize());
    return bench->PowerUp();
  }
  std::vector<uint8_t> MapPage(uint32_t dut) {
    const PageAnswer answer = PageGet(*bench, 1976, 0);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    return Bytes(answer.For(dut), 0, 528);
  }
  std::optional<SchemeBench> bench;
};

std::vector<uint8_t> SectorParity(const std::vector<uint8_t>& page, uint32_t i) {
  std::vector<uint8_t> data(page.begin() + 512 * i, page.begin() + 512 * i + 512);
  data.insert(data.end(), page.begin() + 512 + 16 * i, page.begin() + 512 + 16 * i + 9);
  std::vector<uint8_t> parity(7);
  Bch4Gf14Encode(data.data(), parity.data(), 14, 4224, 4168, 4, 521, 7);
  return parity;
}

TEST_F(RbaZrk25Test, ChipWithoutBadBlocks) {
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 1978u);
  EXPECT_EQ(Translate(*bench, 1000)[2], 1000u);
  EXPECT_EQ(Translate(*bench, 1976)[2], 1976u);
  EXPECT_EQ(Translate(*bench, 1977)[2], 1983u);
  const std::vector<uint8_t> page = MapPage(1);
  EXPECT_EQ(Bytes(page.data(), 0, 12), (std::vector<uint8_t>{0x81, 0x92, 0xA5, 0xA7, 0, 0, 0, 0, 0, 0, 0x07, 0xFF}));
  EXPECT_EQ(Bytes(page.data(), 12, 500), std::vector<uint8_t>(500, 0));
  EXPECT_EQ(Bytes(page.data(), 512, 9), std::vector<uint8_t>(9, 0xFF));
  EXPECT_EQ(Bytes(page.data(), 512 + 9, 7), SectorParity(page, 0));
  // Every other page of both map blocks: zeros, with the parity of an empty sector.
  for (uint32_t block : {1976u, 1977u}) {
    const PageAnswer fill = PageGet(*bench, block, 1);
    EXPECT_EQ(fill.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(Bytes(fill.For(0), 0, 512), std::vector<uint8_t>(512, 0));
    EXPECT_EQ(Bytes(fill.For(0), 521, 7), (std::vector<uint8_t>{0xEE, 0x94, 0x23, 0x4B, 0xA3, 0x78, 0x19}));
  }
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Device Total Blocks=2048, Reserved Area Blocks = 64"), 1u);
  EXPECT_FALSE(bench->Host().Selected(1, 1980));
  EXPECT_TRUE(bench->Host().Selected(1, 1977));
}

TEST_F(RbaZrk25Test, RelocationPassesOverBadReservedBlocks) {
  ASSERT_TRUE(Start({{{5, 1977, 2047}, {}, {}, {}}}));
  EXPECT_EQ(Translate(*bench, 5)[0], 2046u);
  EXPECT_EQ(Translate(*bench, 5)[1], 5u);
  EXPECT_EQ(Translate(*bench, 1976)[0], 1976u);
  EXPECT_EQ(Translate(*bench, 1977)[0], 1983u);
  const std::vector<uint8_t> page = MapPage(0);
  EXPECT_EQ(Be32(page.data(), 4), 2u);
  EXPECT_EQ(Be32(page.data(), 8), 2044u);
  EXPECT_EQ(Be32(page.data(), 12), 5u);
  EXPECT_EQ(Be32(page.data(), 16), 2046u);
  EXPECT_EQ(Be32(page.data(), 20), 1977u);
  EXPECT_EQ(Be32(page.data(), 24), 2045u);
  EXPECT_EQ(Be32(page.data(), 28), 0u);  // the passed-over block has no pair
  EXPECT_EQ(Bytes(page.data(), 512 + 9, 7), SectorParity(page, 0));
}

TEST_F(RbaZrk25Test, MapCopiesNeedTwoGoodBlocks) {
  EXPECT_FALSE(Start({{{}, {1976, 1977, 1978, 1979, 1980, 1981, 1982}, {}, {}}}));
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench->LastAbort()->message, ".");
}

TEST_F(RbaZrk25Test, BadBlockZeroIsReportedAndMapped) {
  ASSERT_TRUE(Start({{{}, {}, {0}, {}}}));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "0 block is bad block on DUT2 \n"), 1u);
  EXPECT_EQ(Translate(*bench, 0)[2], 2047u);
}

TEST(RbaZrk25Refusals, DevicesAndImagesThatDoNotFit) {
  Geometry small = Page528(8, 1024, 2, 20);
  const InitAttempt a = InitializeOnce(275, small, {});
  ASSERT_TRUE(a.abort);
  EXPECT_EQ(a.abort->message, "RBA area exceeds device size.");
  Geometry big = Zrk();
  big.img_blocks = 2049;
  const InitAttempt b = InitializeOnce(275, big, {});
  ASSERT_TRUE(b.abort);
  EXPECT_EQ(b.abort->message, "Image blks exceed device blks");
}

}  // namespace
}  // namespace bbm_test
