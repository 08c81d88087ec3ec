// Scheme 174, "Brannock NAND": replacements from the pool, the table blocks on the top good
// blocks, the table formats with their codes and markers, and the mark table.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_Brannock_NAND.h"

namespace bbm_test {
namespace {

TEST(BrannockCode, SectorCodeOnBothBuses) {
  std::vector<uint8_t> sector(512, 0);
  uint8_t code[3];
  BBMgr_Brannock_NAND::ECC_Hamming_3BYTE(sector.data(), code, 1);
  EXPECT_EQ(Bytes(code, 0, 3), (std::vector<uint8_t>{0, 0, 0}));
  sector[0] = 0x01;
  BBMgr_Brannock_NAND::ECC_Hamming_3BYTE(sector.data(), code, 1);
  EXPECT_EQ(Bytes(code, 0, 3), (std::vector<uint8_t>{0xFF, 0x00, 0x0F}));
  BBMgr_Brannock_NAND::ECC_Hamming_3BYTE(sector.data(), code, 2);
  EXPECT_EQ(Bytes(code, 0, 3), (std::vector<uint8_t>{0xF7, 0x08, 0x0F}));
}

class BrannockTest : public testing::Test {
 protected:
  void Start(const Geometry& g, std::array<std::vector<uint32_t>, 4> bad) {
    BenchSetup setup = DeviceSetup(174, g, std::move(bad));
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  std::optional<SchemeBench> bench;
};

TEST_F(BrannockTest, TableBlocksOnTheTopGoodBlocks) {
  Start(Page2112(8, 1024, 4, 20), {{{}, {1023}, {}, {}}});
  for (uint32_t l = 999; l < 1004; ++l) EXPECT_EQ(Translate(*bench, l)[0], 1023 - (l - 999)) << l;
  EXPECT_EQ(Translate(*bench, 999)[1], 1022u);
  EXPECT_EQ(Translate(*bench, 1003)[1], 1018u);
  EXPECT_EQ(Translate(*bench, 998)[0], 998u);
  // Table blocks are programmed, the top of the device is not.
  EXPECT_TRUE(bench->Host().Selected(1, 999));
  EXPECT_FALSE(bench->Host().Selected(1, 1004));
  EXPECT_TRUE(bench->Host().Selected(0, 1004));
  // One bad-block table page, two block-map pages, then the blank page.
  for (uint32_t l : {1000u, 1003u}) {
    const uint8_t* first = PageGet(*bench, l, 0).For(0);
    EXPECT_EQ(first[2048 + 1], 0x00) << l;
    EXPECT_EQ(std::string(first + 2108, first + 2112), l == 1000 ? "bB0t" : "m1Bb");
    const uint8_t* second = PageGet(*bench, l, 1).For(0);
    const uint8_t* third = PageGet(*bench, l, 2).For(0);
    EXPECT_EQ(Bytes(third, 0, 2112), std::vector<uint8_t>(2112, 0xFF)) << l;
    if (l == 1003) {
      EXPECT_EQ(second[2048 + 1], 0xFF);
      EXPECT_EQ(Bytes(second, 2048 + 40, 3), (std::vector<uint8_t>{0, 0, 0}));  // all-0xFF sector
    } else {
      EXPECT_EQ(Bytes(second, 0, 2112), std::vector<uint8_t>(2112, 0xFF));
    }
  }
}

TEST_F(BrannockTest, UserBadBlocksGoToThePool) {
  for (uint8_t bus : {8, 16}) {
    SCOPED_TRACE(bus);
    Start(Page2112(bus, 1024, 4, 20), {{{10, 20}, {}, {}, {}}});
    EXPECT_EQ(Translate(*bench, 10)[0], 999u);
    EXPECT_EQ(Translate(*bench, 20)[0], 1000u);
    EXPECT_EQ(Translate(*bench, 20)[1], 20u);
    const uint8_t* map = PageGet(*bench, 1002, 0).For(0);
    EXPECT_EQ(Bytes(map, 20, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Bytes(map, 40, 2), bus == 8 ? (std::vector<uint8_t>{1, 0}) : (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(Bytes(map, 22, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
    const std::vector<uint8_t> codes = Bytes(map, 2048 + 40, bus == 8 ? 12 : 6);
    if (bus == 8)
      EXPECT_EQ(codes, (std::vector<uint8_t>{0xBF, 0x40, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    else
      EXPECT_EQ(codes, (std::vector<uint8_t>{0x40, 0xBF, 0x00, 0x1E, 0x00, 0x00}));
    EXPECT_EQ(std::string(map + 2108, map + 2112), "bB0m");
    const uint8_t* bbt = PageGet(*bench, 999, 0).For(0);
    EXPECT_EQ(Bytes(bbt, 0, 6), bus == 8 ? (std::vector<uint8_t>{0xFF, 0xFF, 0xCF, 0xFF, 0xFF, 0xFC})
                                         : (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xCF, 0xFC, 0xFF}));
    EXPECT_EQ(std::string(bbt + 2108, bbt + 2112), "fN0i");
    // The table is updated in place: asked again, the same bytes.
    EXPECT_EQ(Bytes(PageGet(*bench, 1002, 0).For(0), 0, 2112), Bytes(map, 0, 2112));
  }
}

class BrannockMarkTest : public SchemeTest {};

TEST_F(BrannockMarkTest, MarkTableFromTheSettings) {
  struct Case {
    Geometry g;
    std::map<std::string, uint32_t> settings;
    std::map<uint32_t, uint16_t> entries;
  } cases[] = {
      {Page2112(16),
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 7}, {"Bad Block Mark Masks", 2}},
       {{0, 5}, {7, 5}}},
      {Page2112(16), {{"Bad Block Marker Offset", 7}, {"Bad Block Mark Masks", 2}}, {{0, 1}}},
      {Page528(8), {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 9}}, {{0, 3}, {5, 3}, {9, 3}}},
      {Page528(16), {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 3}, {"Bad Block Mark Masks", 1}},
       {{0, 3}, {3, 3}, {5, 3}}},
  };
  for (const Case& c : cases) {
    Start(WithSettings(c.settings));
    auto* s = Ready<BBMgr_Brannock_NAND>(c.g);
    ASSERT_NE(s, nullptr) << LastAbort()->Text();
    ASSERT_TRUE(s->HasSpecialBBmark());
    const uint16_t* table = s->GetSpecialBBmark();
    for (uint32_t i = 0; i < 63; ++i) {
      const auto it = c.entries.find(i);
      EXPECT_EQ(table[i], it == c.entries.end() ? 0 : it->second) << "entry " << i;
    }
    EXPECT_EQ(table[63], 15);
  }
  // An offset that names the end entry or beyond is refused.
  Start(WithSettings({{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 63}}));
  EXPECT_EQ(Ready<BBMgr_Brannock_NAND>(Page528(8)), nullptr);
  ASSERT_TRUE(LastAbort());
  EXPECT_EQ(LastAbort()->message, "Bad Block Marker Offset out of range");
}

TEST_F(BrannockMarkTest, MapLargerThanABlockIsRefused) {
  Geometry g = Page528(8, 8200, 1, 20);
  g.img_blocks = 100;
  sim::HostConfig config;
  config.sector_count = {8200, 8200};
  Start(config);
  auto* s = Ready<BBMgr_Brannock_NAND>(g);
  ASSERT_NE(s, nullptr);
  const auto abort = Raised([&] { s->BadBlocksReadNotify(); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_RUNTIME);
  EXPECT_EQ(abort->message, "BBM table is larger than one block");
}

}  // namespace
}  // namespace bbm_test
