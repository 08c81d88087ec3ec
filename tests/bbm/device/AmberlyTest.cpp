// Scheme 218, "AMBERLY": the areas sized from the chip, relocation from the top of the
// reserved area, the 16-bit map page and its code.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "ecc/Hamming.h"
#include "schemes/device/BBMgr_AmberlyTelecom.h"

namespace bbm_test {
namespace {

class AmberlyTest : public testing::Test {
 protected:
  void Start(uint32_t blocks, std::array<std::vector<uint32_t>, 4> bad) {
    BenchSetup setup = DeviceSetup(218, Page528(8, blocks, 1, 20), std::move(bad));
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  BBMgrAMBERLY& Scheme() { return *static_cast<BBMgrAMBERLY*>(bench->Scheme()); }
  std::optional<SchemeBench> bench;
};

TEST_F(AmberlyTest, AreasFromTheChip) {
  for (const auto& [blocks, start] : {std::pair{1024u, 1002u}, std::pair{2048u, 2006u}}) {
    Start(blocks, {});
    EXPECT_EQ(Scheme().m_usRBAStart, start);
    EXPECT_EQ(Scheme().m_dwRBASize, blocks - start - 2);
    EXPECT_EQ(Scheme().NumBlocksProgGet(), blocks);
    EXPECT_FALSE(bench->Host().Selected(1, start));
    EXPECT_FALSE(bench->Host().Selected(1, blocks - 3));
    EXPECT_TRUE(bench->Host().Selected(1, blocks - 2));
    EXPECT_EQ(Translate(*bench, blocks - 2)[0], blocks - 2);
    EXPECT_EQ(Translate(*bench, blocks - 1)[0], blocks - 1);
  }
}

TEST_F(AmberlyTest, MapPageOfRelocatedBlocks) {
  Start(1024, {{{7, 1021}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 7)[0], 1020u);
  const PageAnswer answer = PageGet(*bench, 1022, 0);
  ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  const std::vector<uint8_t> page = Bytes(answer.For(0), 0, 528);
  EXPECT_EQ(Bytes(page.data(), 0, 12), (std::vector<uint8_t>{0x81, 0x7E, 0x02, 0x00, 0x07, 0x00, 0xFC, 0x03, 0xFD,
                                                             0x03, 0x00, 0x00}));
  EXPECT_EQ(Bytes(page.data(), 12, 500), std::vector<uint8_t>(500, 0xFF));
  EccGen3(page.data(), true);
  EXPECT_EQ(Bytes(page.data(), 512 + 6, 3), Bytes(ecc_gen, 0, 3));
  EXPECT_EQ(Bytes(page.data(), 512, 6), std::vector<uint8_t>(6, 0xFF));
  // Other pages of the map blocks keep the image's bytes; the other DUTs have empty lists.
  EXPECT_EQ(Bytes(PageGet(*bench, 1022, 0).For(1), 0, 4), (std::vector<uint8_t>{0x81, 0x7E, 0x00, 0x00}));
}

TEST_F(AmberlyTest, TwentyUserBadBlocksFillTheReservedArea) {
  std::vector<uint32_t> bad;
  for (uint32_t b = 100; b < 120; ++b) bad.push_back(b);
  Start(1024, {{bad, {}, {}, {}}});
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(Translate(*bench, 100 + i)[0], 1021 - i) << i;
}

TEST_F(AmberlyTest, BadMapBlockFailsTheSocket) {
  Start(1024, {{{}, {1023}, {}, {}}});
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Not enough blocks for bad block table area 1023 on DUT3 \n"), 1u);
  ASSERT_EQ(bench->Host().FailReports().size(), 1u);
}

TEST(AmberlyCode, ErasedOrClearedSectorsGiveAllOnes) {
  uint8_t code[3];
  for (uint8_t fill : {0x00, 0xFF}) {
    std::vector<uint8_t> data(512, fill);
    BBMgrAMBERLY::Calculate_ECC(data.data(), code);
    EXPECT_EQ(Bytes(code, 0, 3), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  }
}

}  // namespace
}  // namespace bbm_test
