// "NFC MPF" and "Multiple Partition Uboot": the generic partition layout with the i.MX
// controller's mark test, and the second with a table pair in the chip's last two blocks
// and a page check of its own at the scan.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "SchemeFixture.h"
#include "ecc/ReedSolomon.h"
#include "mpf/QmpRows.h"
#include "mpf/QmpTestSupport.h"
#include "schemes/bbt/BBMgr_MPF_Uboot.h"
#include "schemes/bbt/BBMgr_NFC_ECC_Multiple_Partition.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;

class NfcMpfTest : public SchemeTest {};

TEST_F(NfcMpfTest, MarkTableFollowsTheBus) {
  struct Case {
    uint8_t bus;
    uint32_t entries;
    std::map<uint32_t, uint16_t> marks;
  } cases[] = {{8, 55, {{0, 3}, {53, 3}}}, {16, 7, {{0, 1}, {5, 1}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bus);
    Geometry g = QmpGeometry();
    g.bus_width = c.bus;
    auto* s = Make<BBMgr_NFC_ECC_Multiple_Parition>(g);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->HasSpecialBBmark());
    EXPECT_TRUE(s->FillBadBlocksWithZeros());
    ExpectMarkTable(s->GetSpecialBBmark(), c.entries, c.marks);
  }
}

TEST_F(NfcMpfTest, ABusOfNeitherWidthIsRefusedAtConstruction) {
  for (uint32_t id : {129u, 160u}) {
    SCOPED_TRACE(id);
    Geometry g = QmpGeometry();
    g.bus_width = 32;
    const InitAttempt attempt = InitializeOnce(id, g, QmpSettings({{0, 63, 50}}));
    EXPECT_EQ(attempt.step, "Construct");
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, ERR_RUNTIME);
    EXPECT_EQ(attempt.abort->message, "device data width specified niether 16 nor 8!?");
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
}

// ---- "Multiple Partition Uboot"

constexpr uint32_t kUboot = 184;

ByteList Hex(const std::string& text) {
  ByteList out;
  for (size_t i = 0; i + 1 < text.size(); i += 3)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

std::map<std::string, uint32_t> UbootSettings() { return QmpSettings({{0, 19, 12}, {20, 43, 16}, {44, 59, 8}}); }

class MpfUbootTest : public testing::Test {
 protected:
  std::optional<SchemeBench> bench;
};

// The bench's setup for the scheme: one image block is not enough for partitions.
BenchSetup UbootSetup(std::array<std::vector<uint32_t>, 4> bad) {
  BenchSetup setup = SetupFor(kUboot, Imx2K(4), std::move(bad));
  setup.image_blocks = 0;
  setup.settings = UbootSettings();
  return setup;
}

TEST_F(MpfUbootTest, TablePagesAreTheSectorFormWithEveryCode) {
  bench.emplace(UbootSetup({{{}, {0, 5, 2}, {}, {}}}));
  ASSERT_TRUE(bench->Initialize());
  ASSERT_TRUE(bench->PowerUp());
  struct Case {
    uint32_t block;
    const char* descriptor_and_code;
  } cases[] = {
      {63, "42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB"},
      {62, "31 74 62 42 01 FF FF C8 2B 8B C6 30 9A EB 9B 35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const PageAnswer answer = PageGet(*bench, c.block, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const uint8_t* clean = answer.For(0);
    EXPECT_EQ(Bytes(clean, 0, 512), ByteList(512, 0xFF));
    EXPECT_EQ(Bytes(clean, 512, 16), Hex(c.descriptor_and_code));
    EXPECT_EQ(Bytes(clean, 528, 3 * 528), ByteList(3 * 528, 0xFF));
    // Blocks 0, 2 and 5: 00 pairs in map bytes 0 and 1; the sector's code follows them.
    const uint8_t* listed = answer.For(1);
    EXPECT_EQ(Bytes(listed, 0, 3), Hex("CC F3 FF"));
    ByteList code(9);
    NfcRSECC(listed, code.data());
    EXPECT_EQ(Bytes(listed, 519, 9), code);
    EXPECT_NE(code, Bytes(clean, 519, 9));
  }
  const PageAnswer blank = PageGet(*bench, 63, 1);
  EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_GANG);
  ASSERT_NE(blank.For(0), nullptr);
  EXPECT_EQ(Bytes(blank.For(0), 0, 2112), ByteList(2112, 0xFF));
  // The table blocks are the same physical blocks on every chip, bad or not.
  EXPECT_EQ(Translate(*bench, 62), (std::array<uint32_t, 4>{62, 62, 62, 62}));
}

TEST_F(MpfUbootTest, PageCheckTakesABlockBadOnlyWhereAllThreeBytesDiffer) {
  bench.emplace(UbootSetup({}));
  ASSERT_TRUE(bench->Initialize());
  BadBlockMgr& s = *bench->Scheme();
  EXPECT_EQ(s.BB_QueryStyle(), 1);
  EXPECT_EQ(s.BB_MarkGetNumPages(7), 1);
  s.BB_InitialHandleBBMark();
  std::vector<uint16_t> data(2112), mask(2112);
  int page = -1;
  EXPECT_EQ(s.BB_MarkQueryPage(0, 7, page, data.data(), mask.data()), 1);
  EXPECT_EQ(page, 0);
  for (uint32_t w = 0; w < 2112; ++w) {
    EXPECT_EQ(data[w], 0x00FF) << w;
    EXPECT_EQ(mask[w], (w == 512 || w == 517 || w == 2048) ? 0 : 0x00FF) << w;
  }
  struct Case {
    int block;
    uint16_t at512, at517, at2048;
    uint8_t info;
  } cases[] = {
      {3, 0x5, 0x7, 0x4, 0x4},  // only DUT 2 differs in all three
      {4, 0x0, 0x0, 0xF, 0x0},  // byte 2048 alone: good
      {5, 0xF, 0xF, 0xF, 0xF},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> result(2112, 0);
    result[512] = c.at512, result[517] = c.at517, result[2048] = c.at2048;
    EXPECT_EQ(s.BB_MarkAnalyzePageResult(0, c.block, result.data()), 0);
  }
  std::vector<uint8_t> info(64, 0xAA);
  EXPECT_EQ(s.BB_GetBadBlockInfo(info.data()), 1);
  for (const Case& c : cases) EXPECT_EQ(info[c.block], c.info) << c.block;
  EXPECT_EQ(info[6], 0);
  s.BB_InitialHandleBBMark();
  s.BB_GetBadBlockInfo(info.data());
  EXPECT_EQ(info[5], 0);
}

TEST_F(MpfUbootTest, RefusesWhatItsTablePageCannotHold) {
  Geometry huge = Imx2K(4);
  huge.dev_blocks = huge.img_blocks = 8196;
  struct Case {
    const char* what;
    Geometry g;
    const char* message;
  } cases[] = {
      {"map beyond the main area", huge, "Bad block manager does not support creating tables larger than 1 page."},
      {"16-bit bus", Wide(Imx2K(4)), "Not supported NAND GEOMETRY "},
      {"small page", Byte512(), "Not supported NAND GEOMETRY "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InitAttempt attempt = InitializeOnce(kUboot, c.g, QmpSettings({{0, 19, 12}}));
    EXPECT_EQ(attempt.step, "Initialize");
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, ERR_RUNTIME);
    EXPECT_EQ(attempt.abort->message, c.message);
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
}

// ---- "Multi-Partition w NFC an BBT"

constexpr uint32_t kLinBBT = 160;

BenchSetup LinBBTSetup(const Geometry& g, const std::vector<Partition>& parts,
                       std::array<std::vector<uint32_t>, 4> bad = {}) {
  BenchSetup setup = SetupFor(kLinBBT, g, std::move(bad));
  setup.image_blocks = 0;
  setup.settings = QmpSettings(parts);
  return setup;
}

TEST_F(MpfUbootTest, NfcGmpfTableIsSectorZeroWithItsCode) {
  struct Case {
    const char* what;
    Geometry g;
    std::vector<uint32_t> bad;
    const char* head;        // map bytes 0-1
    const char* descriptor;  // bytes 512-518
  } cases[] = {
      {"8-bit, none", Imx2K(4), {}, "FF FF", "42 62 74 30 01 FF FF"},
      {"8-bit, 1 2 3 4", Imx2K(4), {1, 2, 3, 4}, "03 FC", "42 62 74 30 01 FF FF"},
      // Only the descriptor is exchanged.
      {"16-bit, 1 2 3 4", Wide(Imx2K(4)), {1, 2, 3, 4}, "03 FC", "62 42 30 74 FF 01 FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bench.emplace(LinBBTSetup(c.g, {{0, 39, 30}, {40, 63, 20}}, {{{}, {}, c.bad, {}}}));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
    const PageAnswer answer = PageGet(*bench, 40, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const uint8_t* page = answer.For(2);
    EXPECT_EQ(Bytes(page, 0, 2), Hex(c.head));
    EXPECT_EQ(Bytes(page, 2, 510), ByteList(510, 0xFF));
    EXPECT_EQ(Bytes(page, 512, 7), Hex(c.descriptor));
    ByteList code(9);
    NfcRSECC(page, code.data());
    EXPECT_EQ(Bytes(page, 519, 9), code);
    EXPECT_EQ(Bytes(page, 528, 2112 - 528), ByteList(2112 - 528, 0xFF));
    if (c.bad.empty()) {
      EXPECT_EQ(Bytes(page, 519, 9), Hex("C8 7C A1 AC F5 D9 62 B7 EB"));
    }
  }
}

TEST_F(MpfUbootTest, NfcGmpfTablesOnlyInTheLastOfSeveralPartitions) {
  struct Case {
    const char* what;
    std::vector<Partition> parts;
    std::vector<uint32_t> table_blocks, image_blocks;
  } cases[] = {
      {"two partitions", {{0, 39, 30}, {40, 63, 20}}, {40, 59}, {0, 29}},
      {"one partition", {{0, 63, 50}}, {}, {0, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bench.emplace(LinBBTSetup(Imx2K(4), c.parts));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
    for (uint32_t b : c.table_blocks) {
      EXPECT_EQ(PageGet(*bench, b, 0).mode, BadBlockMgr::DATA_MODE_SET) << b;
      EXPECT_EQ(PageGet(*bench, b, 1).For(0), ImagePage(*bench, b, 1)) << b;
    }
    for (uint32_t b : c.image_blocks) EXPECT_EQ(PageGet(*bench, b, 0).For(0), ImagePage(*bench, b, 0)) << b;
  }
}

TEST_F(MpfUbootTest, NfcGmpfEndAtTheDeviceEndStopsThePowerUp) {
  bench.emplace(LinBBTSetup(Imx2K(4), {{0, 64, 50}}));
  ASSERT_TRUE(bench->Initialize());
  EXPECT_FALSE(bench->PowerUp());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_ASSERT);
  EXPECT_EQ(bench->LastAbort()->message, "assert failed: endPart<m_dev_blocks");
}

}  // namespace
}  // namespace bbm_test
