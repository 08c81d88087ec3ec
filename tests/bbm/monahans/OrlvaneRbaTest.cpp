// "Orlvane RBA style": the device header in page 0, the relocation list in the list page,
// their sector codes, the list read back as the chip's bad blocks, the chained replacements.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/BBMgr_Orlvane_RBA.h"

namespace bbm_test::monahans {
namespace {

constexpr uint32_t kId = 222;

std::map<std::string, uint32_t> OrlSettings(uint32_t mode = 2) {
  return {{"Orl: Manufactory ID", 0xEC},
          {"Orl: Device ID", 0x1A2B},
          {"Orl: Number of Reserved blocks", 16},
          {"Orl: Data Swap Mode", mode}};
}

std::vector<uint8_t> Code(const std::vector<uint8_t>& sector) {
  std::vector<uint8_t> out(16);
  GenerateECCandCRC_512(sector.data(), out.data());
  return out;
}

TEST(OrlvaneSectorCode, KnownAnswers) {
  EXPECT_EQ(Code(std::vector<uint8_t>(512, 0xFF)), (std::vector<uint8_t>{0, 0x96, 0x96, 0x96, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Code(std::vector<uint8_t>(512, 0x00)), (std::vector<uint8_t>{0, 0x68, 0x68, 0x68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> one(512, 0);
  one[3] = 0x01;
  EXPECT_EQ(Code(one), (std::vector<uint8_t>{0, 0x7A, 0x7A, 0x7A, 0, 0, 0xFF, 0x0F, 0, 0, 0xFF, 0x0F, 0, 0, 0xFF, 0x0F}));
  // Bit 7 of D_511 (byte 508): CP1, CP3, CP5 and, every index bit being set, LP01 .. LP81.
  std::vector<uint8_t> last(512, 0);
  last[508] = 0x80;
  EXPECT_EQ(Le32(Code(last).data(), 4), 0x00000FFFu);
}

class OrlvaneTest : public testing::Test {
 protected:
  void Start(const Geometry& g, std::array<std::vector<uint32_t>, 4> bad, std::map<std::string, uint32_t> settings) {
    bench.emplace(RelocSetup(kId, g, std::move(bad), std::move(settings)));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  BBMgrOrlvaneRBA& Scheme() { return *static_cast<BBMgrOrlvaneRBA*>(bench->Scheme()); }
  std::optional<SchemeBench> bench;
};

TEST_F(OrlvaneTest, EntriesInEachSwapMode) {
  const std::map<uint32_t, std::vector<uint8_t>> expected = {
      {2, {0xFF, 0x03, 0x05, 0x00, 0xFE, 0x03, 0xFF, 0x03}},
      {1, {0x05, 0x00, 0xFF, 0x03, 0xFF, 0x03, 0xFE, 0x03}},
      {0, {0x00, 0x05, 0x03, 0xFF, 0x03, 0xFF, 0x03, 0xFE}},
      {3, {0x00, 0x05, 0x03, 0xFF, 0x03, 0xFF, 0x03, 0xFE}},
  };
  for (const auto& [mode, bytes] : expected) {
    SCOPED_TRACE(mode);
    Start(Byte2K(), {{{}, {5, 1023}, {}, {}}}, OrlSettings(mode));
    EXPECT_EQ(Bytes(Scheme().m_RelocPage_p[1], 176, 8), bytes);
    EXPECT_EQ(Bytes(Scheme().m_RelocPage_p[1], 184, 4), std::vector<uint8_t>(4, 0xFF));
    const PageAnswer list = PageGet(*bench, 0, 63);
    ASSERT_EQ(list.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(Bytes(list.For(1), 1024, 8), bytes);
    const uint8_t* image = ImagePage(*bench, 0, 63);
    EXPECT_EQ(Bytes(list.For(1), 1032, 1016), Bytes(image, 1032, 1016));
    EXPECT_EQ(Bytes(list.For(0), 1024, 8), Bytes(image, 1024, 8));
    std::vector<uint8_t> sector(list.For(1) + 1024, list.For(1) + 1536);
    EXPECT_EQ(Bytes(list.For(1), 2048 + 32, 16), Code(sector));
    EXPECT_EQ(Bytes(list.For(1), 2048, 32), Bytes(image, 2048, 32));
    EXPECT_EQ(Bytes(list.For(1), 2048 + 48, 16), Bytes(image, 2048 + 48, 16));
  }
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{5, 1022, 5, 5}));
}

TEST_F(OrlvaneTest, PageZeroCarriesTheHeaderFields) {
  Start(Byte2K(), {}, OrlSettings());
  const PageAnswer a = PageGet(*bench, 0, 0);
  ASSERT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* p = a.For(2);
  EXPECT_EQ(Le32(p, 68), 0x2BECu);
  EXPECT_EQ(Le32(p, 72), 64u * 2048);
  EXPECT_EQ(Le32(p, 76), 1024u * 64 * 2048);
  EXPECT_EQ(Le32(p, 104), 20u);
  EXPECT_EQ(Le32(p, 108), 130048u);
  EXPECT_EQ(Le32(p, 132), 2048u);
  const uint8_t* image = ImagePage(*bench, 0, 0);
  EXPECT_EQ(Bytes(p, 80, 24), Bytes(image, 80, 24));
  EXPECT_EQ(Bytes(p, 112, 20), Bytes(image, 112, 20));
  EXPECT_EQ(Bytes(p, 136, 1912), Bytes(image, 136, 1912));
  EXPECT_EQ(Bytes(p, 2048, 16), Code(std::vector<uint8_t>(p, p + 512)));
  EXPECT_EQ(Bytes(p, 2064, 48), Bytes(image, 2064, 48));
  EXPECT_EQ(PageGet(*bench, 0, 1).mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(Scheme().m_dwTableOffsetFull, 134080u);
}

TEST_F(OrlvaneTest, ASmallPageChipHasItsListAtPageThirty) {
  Start(Byte512(), {{{9}, {}, {}, {}}}, OrlSettings());
  const PageAnswer a = PageGet(*bench, 0, 30);
  ASSERT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(Bytes(a.For(0), 0, 4), (std::vector<uint8_t>{0xFF, 0x03, 0x09, 0x00}));
  EXPECT_EQ(Bytes(a.For(0), 512, 16), Code(std::vector<uint8_t>(a.For(0), a.For(0) + 512)));
  EXPECT_EQ(Scheme().m_dwTableOffset, 15360u);
  int block = -1, page = -1;
  EXPECT_EQ(Scheme().BB_TableQueryPage(0, block, page), 1);
  EXPECT_EQ(block, 0);
  EXPECT_EQ(page, 30);
  EXPECT_EQ(Scheme().BB_TableQueryPage(1, block, page), 0);
}

// The engine's read-back of the list page: 16 bits per bus word, high byte first for the
// chip's first byte of the pair on x16, the byte in the low half on x8.
std::vector<uint16_t> ReadBack(const Geometry& g, const std::vector<uint8_t>& page) {
  std::vector<uint16_t> words(g.main_words + g.spare_words);
  for (uint32_t w = 0; w < words.size(); ++w)
    words[w] = g.bus_width == 16 ? static_cast<uint16_t>(page[2 * w] << 8 | page[2 * w + 1]) : page[w];
  return words;
}

TEST_F(OrlvaneTest, TheListOnTheChipNamesTheBadBlocks) {
  const Geometry g = Byte512();
  bench.emplace(RelocSetup(kId, g, {}, OrlSettings()));
  ASSERT_TRUE(bench->Initialize());
  bench->Programmer().SetActiveDuts(0x0B);
  BBMgrOrlvaneRBA& s = Scheme();
  std::vector<uint8_t> listed(528, 0xFF), empty(528, 0xFF);
  const uint8_t entries[] = {0xFF, 0x03, 0x05, 0x00, 0x12, 0x34, 0x10, 0x00, 0, 0, 0xFF, 0xFF, 0, 0, 0x00, 0x04};
  std::memcpy(listed.data(), entries, sizeof entries);
  listed[4 * 63 + 2] = 0x07, listed[4 * 63 + 3] = 0;  // the last slot read
  listed[4 * 64 + 2] = 0x08, listed[4 * 64 + 3] = 0;  // beyond it
  std::vector<uint16_t> w0 = ReadBack(g, listed), w1 = ReadBack(g, empty), w3 = ReadBack(g, listed);
  uint16_t* pages[4] = {w0.data(), w1.data(), nullptr, w3.data()};
  std::vector<uint8_t> table(g.dev_blocks, 0xAA);
  EXPECT_EQ(s.BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(s.BB_GetBadBlockInfo(table.data()), 0);
  EXPECT_EQ(s.BB_TableAnalyzeResult(1, pages), 0);
  EXPECT_EQ(s.BB_TableAnalyzeResult(0, pages), 1);
  ASSERT_EQ(s.BB_GetBadBlockInfo(table.data()), 1);
  for (uint32_t b = 0; b < g.dev_blocks; ++b)
    EXPECT_EQ(table[b], b == 5 || b == 16 || b == 7 ? 0x09 : 0) << b;  // 1024 lies beyond the chip
  EXPECT_EQ(s.BB_GetBadBlockInfo(nullptr), 0);
}

TEST_F(OrlvaneTest, LimitsOfBitErrors) {
  std::map<std::string, uint32_t> settings = OrlSettings();
  settings["Max Error Bits Per Block"] = 12;
  settings["No Error Bits Area: Start Block"] = 2;
  settings["No Error Bits Area: Num Blocks"] = 3;
  Start(Byte512(), {}, settings);
  for (int b = 0; b < 8; ++b) EXPECT_EQ(Scheme().ErrorBitsAllowedPerSector(b), b >= 2 && b < 5 ? 0 : -1) << b;
  EXPECT_EQ(Scheme().TotallyErrorBitsAllowedInBlock(7), 12);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Only #12 error-bits allowed at maximum per block\n"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "#3 Block(s) from #2 DO NOT allow error-bits\n"), 1u);
  Start(Byte512(), {}, OrlSettings());
  EXPECT_EQ(Scheme().TotallyErrorBitsAllowedInBlock(0), -1);
  EXPECT_EQ(Scheme().ErrorBitsAllowedPerSector(0), -1);
}

TEST_F(OrlvaneTest, AMovedPoolEndEndsACircularChain) {
  std::map<std::string, uint32_t> settings = OrlSettings();
  settings["Orl: Next Block of Reserved Area"] = 12;
  Start(Byte512(), {{{10, 11}, {}, {}, {}}}, settings);  // 10 -> 11, 11 -> 10
  const std::array<uint32_t, 4> p = Translate(*bench, 10);
  EXPECT_TRUE(p[0] == 10 || p[0] == 11);
  EXPECT_EQ(p[1], 10u);
}

TEST(OrlvaneRefusals, Settings) {
  const Geometry g = Byte512();
  const auto without = [](const std::string& name) {
    std::map<std::string, uint32_t> s = OrlSettings();
    s.erase(name);
    return s;
  };
  std::map<std::string, uint32_t> over = OrlSettings();
  over["Orl: Number of Reserved blocks"] = 1025;
  ExpectRefusals(kId,
                 {
                     {"no maker", g, without("Orl: Manufactory ID"), {}, "Initialize", ERR_RUNTIME,
                      "Missed Special Feature 'Orl: Manufactory ID'"},
                     {"no device", g, without("Orl: Device ID"), {}, "Initialize", ERR_RUNTIME,
                      "Missed Special Feature 'Orl: Device ID'"},
                     {"no pool", g, without("Orl: Number of Reserved blocks"), {}, "Initialize", ERR_RUNTIME,
                      "Missed Special Feature 'Orl: Number of Reserved blocks'"},
                     {"pool beyond the chip", g, over, {}, "Initialize", ERR_RUNTIME,
                      "the value of 'Orl: Number of Reserved blocks' is over range!"},
                     {"no memory", g, OrlSettings(), [](sim::HostConfig& c) { c.mem_fail_call = 2; }, "Initialize",
                      ERR_RUNTIME, "No Enough memory allocated\n"},
                 },
                 {"clean", g, OrlSettings(), {}, "", 0, nullptr}, {"BBMgrOrlvaneRBA: ctor\n", "BBMgrOrlvaneRBA: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
