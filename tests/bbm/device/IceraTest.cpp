// The ICERA layout of scheme 152: settings and partitions, header fields and codes, the
// budget checks of the power-up, and the bitmap read-back of a table-style scan.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "IceraRows.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_ICERA.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 152;

TEST(IceraCodes, ChecksumFoldsByOrAndComplements) {
  const uint8_t four[4] = {1, 2, 3, 4};
  EXPECT_EQ(IceraLayout::CalculateChecksumI4(four, 4), 0xFFFFFEFCu);
  // A trailing partial group takes no part.
  const uint8_t six[6] = {1, 2, 3, 4, 9, 9};
  EXPECT_EQ(IceraLayout::CalculateChecksumI4(six, 6), 0xFFFFFEFCu);
}

// The code as defined bit by bit: parities of the XOR of all bytes, then the XOR of the
// offsets of the bytes with odd weight.
uint32_t DefinedCode(const std::vector<uint8_t>& data) {
  uint32_t x = 0, r = 0;
  for (uint32_t i = 0; i < data.size(); ++i) {
    x ^= data[i];
    if (__builtin_popcount(data[i]) & 1) r ^= i;
  }
  const auto b = [x](int i) { return x >> i & 1u; };
  return (b(0) ^ b(1) ^ b(5) ^ b(6) ^ b(7)) | (b(1) ^ b(3) ^ b(4) ^ b(7)) << 1 |
         (b(0) ^ b(1) ^ b(2) ^ b(4) ^ b(6)) << 2 | (b(0) ^ b(2) ^ b(3) ^ b(5)) << 3 | r << 4;
}

TEST(IceraCodes, FragmentCodeMatchesItsDefinition) {
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> data(528);
    for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
    const uint32_t code = BBMgr_ICERA::mphalnand_ECCCalculate(data.data(), 528);
    EXPECT_EQ(code, DefinedCode(data));
    EXPECT_LT(code, 0x10000u);
  }
  std::vector<uint8_t> one(528, 0);
  one[527] = 0x01;  // odd weight at offset 527, bit 0 of the XOR
  EXPECT_EQ(BBMgr_ICERA::mphalnand_ECCCalculate(one.data(), 528), (527u << 4) | 0xDu);
}

class IceraTest : public SchemeTest {};

TEST_F(IceraTest, PartitionsTakeTheirBudgetsFromTheGapToTheNext) {
  Geometry g = Page528(8, 1024, 2, 20);
  Start(WithSettings({{"ICERA: Filesystem 1st Partition Blocks", 100},
                    {"ICERA: Filesystem 2nd Partition Start Block", 200},
                    {"ICERA: Filesystem 2nd Partition Blocks", 150},
                    {"ICERA: Filesystem 3rd Partition Start Block", 400},
                    // not above the 3rd's start: this one and the 5th are not in use
                    {"ICERA: Filesystem 4th Partition Start Block", 300},
                    {"ICERA: Filesystem 5th Partition Start Block", 500}}));
  auto* s = Ready<BBMgr_ICERA>(g);
  ASSERT_NE(s, nullptr) << LastAbort()->Text();
  EXPECT_EQ(s->NumBlocksProgGet(), 1004u);
  const uint32_t start[] = {16, 200, 400}, blocks[] = {100, 150, 604};
  const int32_t budget[] = {84, 50, 20};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s->m_dwFSPartStart[i], start[i]) << i;
    EXPECT_EQ(s->m_dwFSPartBlocks[i], blocks[i]) << i;
    EXPECT_EQ(s->m_iFSPartMaxBB[i], budget[i]) << i;
  }
  EXPECT_EQ(s->FindFSPartition(510), 2);
  EXPECT_EQ(s->m_dwFSPartStart[3], 1004u);
  EXPECT_EQ(s->m_dwFSPartStart[4], 1004u);
  EXPECT_EQ(s->FindFSPartition(150), -1);
  for (uint32_t b : {0u, 7u, 16u, 115u, 200u, 349u, 400u, 1003u}) EXPECT_TRUE(Host().Selected(1, b)) << b;
  for (uint32_t b : {8u, 15u, 116u, 199u, 350u, 399u}) EXPECT_FALSE(Host().Selected(1, b)) << b;
}

TEST_F(IceraTest, SettingsThatCannotBeLaidOutAreRefused) {
  struct Case {
    const char* what;
    std::map<std::string, uint32_t> settings;
    uint32_t code;
    const char* message;
  } cases[] = {
      {"header allowance H-1", {{"ICERA: Max BB in Header Area", 3}}, ERR_RUNTIME, "Too many BB allowed in header area!"},
      {"fs below boot end", {{"ICERA: Filesystem Start Block", 7}}, ERR_RUNTIME, "Filesystem start block error"},
      {"partitions overlap",
       {{"ICERA: Filesystem 1st Partition Blocks", 40}, {"ICERA: Filesystem 2nd Partition Start Block", 46}},
       ERR_RUNTIME,
       "FS partition settings overlapped!"},
      {"first runs to the end", {{"ICERA: Filesystem 2nd Partition Start Block", 40}}, ERR_RUNTIME,
       "FS partition settings overlapped!"},
  };
  for (const Case& c : cases) {
    Start(WithSettings(c.settings));
    EXPECT_EQ(Ready<BBMgr_ICERA>(Page528(8)), nullptr) << c.what;
    ASSERT_TRUE(LastAbort()) << c.what;
    EXPECT_EQ(LastAbort()->code, c.code) << c.what;
    EXPECT_EQ(LastAbort()->message, c.message) << c.what;
  }
}

// A bench of scheme 152 on 528-byte pages, powered up with the bad blocks given.
SchemeBench& Powered(std::optional<SchemeBench>& bench, std::array<std::vector<uint32_t>, 4> bad,
                     std::map<std::string, uint32_t> settings = {},
                     sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
  BenchSetup setup;
  setup.scheme_id = kId;
  setup.geometry = Page528(8);
  setup.bad = std::move(bad);
  setup.settings = std::move(settings);
  setup.report_policy = policy;
  bench.emplace(setup);
  EXPECT_TRUE(bench->Initialize());
  bench->PowerUp();
  return *bench;
}

TEST_F(IceraTest, HeaderNamesEachChipsBootCopies) {
  std::optional<SchemeBench> bench;
  Powered(bench, {{{}, {5}, {}, {}}});
  for (uint32_t d : {0u, 1u}) {
    const PageAnswer answer = PageGet(*bench, 2, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const uint8_t* header = answer.For(d);
    const std::vector<uint32_t> expected = d == 0 ? std::vector<uint32_t>{4, 5, 6, 7} : std::vector<uint32_t>{4, 6, 7, 8};
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(Le32(header, 24 + 4 * c), expected[c]) << "DUT" << d;
    // The image's own bytes around the fields are kept.
    EXPECT_EQ(Bytes(header, 4, 12), Bytes(ImagePage(*bench, 2, 0), 4, 12));
    EXPECT_EQ(Bytes(header, 40, 472), Bytes(ImagePage(*bench, 2, 0), 40, 472));
    EXPECT_EQ(Le32(header, 20), 2u);
  }
  // One fragment: its code at bytes 520-521 covers the page with those bytes zeroed.
  std::vector<uint8_t> page = Bytes(PageGet(*bench, 0, 1).For(1), 0, 528);
  const uint32_t stored = Le16(page.data(), 520);
  page[520] = page[521] = 0;
  EXPECT_EQ(stored, BBMgr_ICERA::mphalnand_ECCCalculate(page.data(), 528));
  EXPECT_EQ(page[0], 0x20u);  // block 5
  // Blocks 8-15 (the boot reserve) are not programmed.
  for (uint32_t b = 8; b < 16; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
}

TEST_F(IceraTest, BudgetOverrunsFailTheirSocket) {
  struct Case {
    const char* what;
    std::array<std::vector<uint32_t>, 4> bad;
    std::map<std::string, uint32_t> settings;
    const char* line;
  } cases[] = {
      {"header", {{{}, {}, {2}, {}}}, {}, "There are too many bad blocks(1) within header copy area on DUT2, only #0 BB allowed\n"},
      {"boot",
       {{{}, {}, {}, {4, 5, 6, 7, 8, 9}}},
       {{"ICERA: Filesystem Start Block", 13}},
       "There are too many bad blocks(6) within boot code copy area on DUT1, only #5 BB allowed\n"},
      {"partition",
       {{{20, 21, 22}, {}, {}, {}}},
       {{"ICERA: Filesystem 1st Partition Blocks", 22}, {"ICERA: Filesystem 2nd Partition Start Block", 40}},
       "There are too many bad blocks(3) within FS partition(0) on DUT4, only #2 BB allowed\n"},
  };
  for (const Case& c : cases) {
    std::optional<SchemeBench> bench;
    Powered(bench, c.bad, c.settings, sim::ReportPolicy::kStop);
    EXPECT_TRUE(bench->PowerUpRefused()) << c.what;
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), c.line), 1u) << c.what;
    ASSERT_EQ(bench->Host().FailReports().size(), 1u) << c.what;
  }
}

TEST_F(IceraTest, AllowedBadHeaderBlockGetsNothingOnItsChip) {
  std::optional<SchemeBench> bench;
  Powered(bench, {{{}, {}, {2}, {}}}, {{"ICERA: Max BB in Header Area", 1}});
  EXPECT_FALSE(bench->PowerUpRefused());
  EXPECT_TRUE(bench->Scheme()->BBMDisturbBlankCheck());
  for (uint32_t page : {0u, 1u, 3u}) {
    const PageAnswer answer = PageGet(*bench, 2, page);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(answer.data[2], nullptr) << page;
    EXPECT_NE(answer.data[1], nullptr) << page;
  }
}

// Runs the table-style scan over the bench's chips; the info table when it was accepted.
std::optional<std::vector<uint8_t>> Scan(SchemeBench& bench) {
  BadBlockMgr* s = bench.Scheme();
  std::optional<std::vector<uint8_t>> result;
  bench.Host().RunOperation(sim::kHostOpNone, [&] {
    s->BB_InitialHandleBBMark();
    for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
      int block = -1, page = -1;
      ASSERT_TRUE(s->BB_TableQueryPage(i, block, page));
      std::array<std::vector<uint16_t>, 4> read;
      uint16_t* pages[4];
      for (uint32_t d = 0; d < 4; ++d) read[d] = ReadForScan(bench, d, block, page), pages[d] = read[d].data();
      if (!s->BB_TableAnalyzeResult(i, pages)) break;
    }
    std::vector<uint8_t> table(bench.Setup().geometry.dev_blocks, 0);
    if (s->BB_GetBadBlockInfo(table.data())) result = table;
  });
  return result;
}

TEST_F(IceraTest, ProgrammedBitmapsComeBackAtTheNextScan) {
  std::optional<SchemeBench> bench;
  Powered(bench, {{{9}, {30, 33}, {}, {17}}});
  EXPECT_EQ(bench->Scheme()->BB_QueryStyle(), 2);
  EXPECT_FALSE(Scan(*bench)) << "erased chips";
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BB_TableAnalyzeResult ECC mismatch!\n"), 1u);
  ASSERT_TRUE(bench->Program());
  const std::optional<std::vector<uint8_t>> table = Scan(*bench);
  ASSERT_TRUE(table);
  for (uint32_t b = 0; b < 64; ++b) {
    const uint8_t expected = (b == 9 ? 1 : 0) | (b == 30 || b == 33 ? 2 : 0) | (b == 17 ? 8 : 0);
    EXPECT_EQ((*table)[b], expected) << b;
  }
}

}  // namespace
}  // namespace bbm_test
