// "Multi bad block scheme multi partition style" with the BCH-4 table: the code, the table
// page in its physical layout, its version across power-ups, the group and skip mappings,
// the blocks that must be good, and the settings it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "schemes/bbt/BBMgr_MBBS_MPF_BCH4.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;
constexpr uint32_t kId = 249;

// length counts the data blocks and size the blocks they may spread over, so length must not
// exceed size: {0, 10, 9} is refused further down.
struct Mbbs {
  uint32_t start, length, size;
};

std::map<std::string, uint32_t> MbbsSettings(const std::vector<Mbbs>& parts) {
  std::map<std::string, uint32_t> s;
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "ALG_MBBS: Partition " + std::to_string(n);
    s[p + " Start"] = parts[n].start;
    s[p + " Length"] = parts[n].length;
    s[p + " Size"] = parts[n].size;
  }
  return s;
}

// Partition 0 is blocks 0-8 with two groups of three data blocks, partition 1 is blocks 9-48 with
// 30 data blocks. Blocks 49-63 belong to neither, which leaves the top of the device to the
// tables.
const std::vector<Mbbs> kParts{{0, 6, 9}, {9, 30, 40}};

TEST(Bch4m13Test, KnownAnswers) {
  ByteList data(512, 0x00), out(8, 0x5A);
  // The 0x5A fill shows that all eight bytes are written, although 4 x 13 = 52 parity bits fill
  // only six and a half.
  BCH_4bits_m13(data.data(), out.data(), 512, 8);
  EXPECT_EQ(out, ByteList(8, 0x00));
  std::fill(data.begin(), data.end(), 0xFF);
  BCH_4bits_m13(data.data(), out.data(), 512, 8);
  EXPECT_EQ(out, (ByteList{0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00}));
}

class MbbsBch4Test : public testing::Test {
 protected:
  // A second call within a test replaces the bench, so pointers taken from the earlier one must
  // not be used after it. An ASSERT in here leaves only this helper, not the calling test.
  void Start(std::array<std::vector<uint32_t>, 4> bad, std::map<std::string, uint32_t> extra = {},
             sim::ReportPolicy policy = sim::ReportPolicy::kGoOn, bool power_up = true) {
    BenchSetup setup = SetupFor(kId, Imx2K(4), std::move(bad), policy);
    setup.settings = MbbsSettings(kParts);
    for (const auto& [name, value] : extra) setup.settings[name] = value;
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    if (power_up) {
      ASSERT_TRUE(bench->PowerUp());
    }
  }
  BBMgr_MBBS_MPF_BCH4& Scheme() { return *static_cast<BBMgr_MBBS_MPF_BCH4*>(bench->Scheme()); }
  uint32_t Lines(const std::string& line) { return LinesEqual(bench->Host().EventLog(), line); }
  // The page as the engine asks it, over a window that holds the one-block image as block.
  PageAnswer At(uint32_t block, uint32_t page) { return PageGet(*bench, block, page, block); }
  const uint8_t* ImageAt(uint32_t page) {
    return bench->Image().data() + std::size_t{page} * bench->Setup().geometry.PageBytes();
  }
  std::optional<SchemeBench> bench;
};

TEST_F(MbbsBch4Test, TablePageInPhysicalLayoutWithCodesSignatureAndVersion) {
  Start({{{}, {5}, {}, {}}});
  for (uint32_t block : {62u, 63u}) {
    SCOPED_TRACE(block);
    const PageAnswer answer = At(block, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const uint8_t* page = answer.For(1);
    // Two bits stand for each block, lowest pair first: bad block 5 is byte 5 >> 2 = 1, pair 5 & 3
    // = 1, so bits 2-3 are cleared and 0xFF becomes 0xF3.
    EXPECT_EQ(Bytes(page, 0, 2), (ByteList{0xFF, 0xF3}));
    EXPECT_EQ(Bytes(page, 2, 510), ByteList(510, 0xFF));
    ByteList code(8);
    BCH_4bits_m13(page, code.data(), 512, 8);
    EXPECT_EQ(Bytes(page, 512, 8), code);
    // Erased sectors carry the erased data's code.
    for (uint32_t s = 1; s < 4; ++s) {
      // Each sector's 8 code bytes directly follow its 512 data bytes, so sector s starts at 520 *
      // s and the fourth ends at 2080, where the spare bytes left over begin.
      EXPECT_EQ(Bytes(page, 520 * s, 512), ByteList(512, 0xFF)) << s;
      EXPECT_EQ(Bytes(page, 520 * s + 512, 8), (ByteList{0xE6, 0xAB, 0xA8, 0xAE, 0x6F, 0x98, 0x90, 0x00})) << s;
    }
    EXPECT_EQ(Bytes(page, 2080, 24), ByteList(24, 0xFF));
    EXPECT_EQ(Bytes(page, 2104, 4), Bytes(BBMgr_MBBS_MPF_BCH4::m_sTableMagic[block == 63 ? 0 : 1], 0, 4));
    // A fresh table's version is erased.
    EXPECT_EQ(Bytes(page, 2108, 4), ByteList(4, 0xFF));
  }
  EXPECT_EQ(At(63, 1).For(0), nullptr);

  Start({}, {{"MBBS BCH4: BB-Table Init Version", 7}});
  const uint8_t* versioned = At(63, 0).For(0);
  ASSERT_NE(versioned, nullptr);
  EXPECT_EQ(versioned[2108], 7);
}

// DUT d's read-back words of a physical page on the 8-bit bus.
std::vector<uint16_t> Words(const uint8_t* page, uint32_t bytes) { return std::vector<uint16_t>(page, page + bytes); }

TEST_F(MbbsBch4Test, ReadBackKeepsEveryChipsTableWithTheNextVersion) {
  Start({{{}, {}, {}, {}}}, {}, sim::ReportPolicy::kGoOn, false);
  BBMgr_MBBS_MPF_BCH4& s = Scheme();
  // Tables as a chip holds them: DUT d lists block 10 + d bad, version 5; DUT 3 a mirror.
  std::vector<std::vector<uint16_t>> words;
  for (uint32_t d = 0; d < 4; ++d) {
    ByteList logic(2112, 0xFF), phys(2112);
    const uint32_t b = 10 + d;
    logic[b >> 2] &= BBMgr_MBBS_MPF_BCH4::m_saBBMark[b & 3];
    std::memcpy(logic.data() + 2104, BBMgr_MBBS_MPF_BCH4::m_sTableMagic[d == 3 ? 1 : 0], 4);
    logic[2108] = 5;
    s.ConvertLogicPageToPhysicalPage(logic.data(), phys.data());
    words.push_back(Words(phys.data(), 2112));
  }
  std::vector<uint16_t> blank(2112, 0xFF);
  EXPECT_EQ(s.BB_QueryStyle(), 2);
  EXPECT_EQ(s.BB_TableGetNumPages(), 4);
  s.BB_InitialHandleBBMark();
  int block = 0, page = -1;
  EXPECT_EQ(s.BB_TableQueryPage(1, block, page), 1);
  EXPECT_EQ(block, 62);
  EXPECT_EQ(page, 0);
  // Each pass hands over one page per DUT, blank where that chip has no table. The first leaves
  // DUTs 2 and 3 open, so the answer is 1; the second settles them and gives 0. DUT 2 shows that a
  // main signature is also taken from the second page queried.
  uint16_t* first[4] = {words[0].data(), words[1].data(), blank.data(), blank.data()};
  uint16_t* second[4] = {blank.data(), blank.data(), words[2].data(), words[3].data()};
  EXPECT_EQ(s.BB_TableAnalyzeResult(0, first), 1);
  std::vector<uint8_t> info(64, 0);
  EXPECT_EQ(s.BB_GetBadBlockInfo(info.data()), 0) << "two chips without a table yet";
  EXPECT_EQ(s.BB_TableAnalyzeResult(1, second), 0);
  EXPECT_EQ(s.BB_GetBadBlockInfo(info.data()), 1);
  // info has one byte per block and one bit per DUT, so DUT 2's bad block 12 reads 0x04.
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(info[10 + d], 1u << d) << d;
  EXPECT_EQ(info[9], 0);
  // Power-up has to follow the read-back: the tables it builds carry over the lists just read and
  // count their version on from 5 to 6, for DUT 3 from a mirror alone.
  ASSERT_TRUE(bench->PowerUp());
  const PageAnswer answer = At(63, 0);
  for (uint32_t d = 0; d < 4; ++d) {
    ASSERT_NE(answer.For(d), nullptr) << d;
    EXPECT_EQ(answer.For(d)[2108], 6) << d;
    const uint32_t b = 10 + d;
    EXPECT_EQ((answer.For(d)[b >> 2] >> (2 * (b & 3))) & 3u, 0u) << d;
  }
}

TEST_F(MbbsBch4Test, GroupsKeepBlocksInPlaceAndSkipPartitionsShift) {
  Start({{{0, 1}, {3, 4, 5}, {9}, {}}});
  // A group of three with one good block passes; its bad blocks get nothing.
  EXPECT_EQ(Translate(*bench, 2)[0], 2u);
  EXPECT_EQ(At(0, 0).For(0), nullptr);
  EXPECT_NE(At(0, 0).For(1), nullptr);
  EXPECT_EQ(Translate(*bench, 3)[2], 3u);
  // A group without a good block fails the DUT.
  EXPECT_EQ(Lines("Not enough blocks in partition 0 on SKT 3 \n"), 1u);
  EXPECT_EQ(Translate(*bench, 9)[2], 10u);
  EXPECT_EQ(Translate(*bench, 9)[0], 9u);
}

TEST_F(MbbsBch4Test, TablesOnTheReservedAreasGoodBlocks) {
  // Logical 63 takes the highest good reserved block and 62 the next one down, so DUT 1 gets 61
  // and 60. DUT 2 has no good block in 60-63 and is not moved on to 59: its blocks translate to
  // their own numbers and get no data.
  Start({{{63}, {62, 63}, {60, 61, 62, 63}, {}}});
  EXPECT_EQ(Translate(*bench, 63), (std::array<uint32_t, 4>{62, 61, 63, 63}));
  EXPECT_EQ(Translate(*bench, 62), (std::array<uint32_t, 4>{61, 60, 62, 62}));
  EXPECT_EQ(At(63, 0).For(2), nullptr);
  EXPECT_NE(At(63, 0).For(1), nullptr);
  // Sockets are numbered down from 4, so SKT 2 is DUT 2, and SKT 3 in the group test is DUT 1.
  EXPECT_EQ(Lines("Not enough blocks to store BBTable on SKT 2 \n"), 1u);
}

TEST_F(MbbsBch4Test, ABlockThatMustBeGoodFailsItsChip) {
  const std::map<std::string, uint32_t> good{{"Good Block 0 number", 10}, {"Good Block 1 number", 20}};
  Start({{{}, {10, 20}, {}, {}}}, good);
  EXPECT_EQ(Lines("0. block 10 must be good"), 1u);
  EXPECT_EQ(Lines("Dut 1 found bad block at 10"), 1u);
  // Only the chip's first bad required block is logged, so 20 is absent although it is bad too.
  EXPECT_EQ(Lines("Dut 1 found bad block at 20"), 0u);
  ASSERT_FALSE(bench->Host().FailReports().empty());
  const auto& r = bench->Host().FailReports().front();
  EXPECT_EQ(r.mask, 0x2);
  EXPECT_EQ(r.data, 0xFF);
  // Kept by the host, the chip still gets nothing in either bad block.
  for (uint32_t b = 0; b < 64; ++b) {
    const uint32_t phys = Translate(*bench, b)[1];
    EXPECT_TRUE(phys != 10 && phys != 20) << b;
  }
  // Logical 20 is data block 11 of partition 1, counted from 0 at block 9. Both bad blocks lie
  // before its place, so it lands on 9 + 11 + 2 = 22.
  EXPECT_EQ(Translate(*bench, 20)[1], 22u);

  Start({{{}, {10}, {}, {}}}, good, sim::ReportPolicy::kStop, false);
  // PowerUp must run before the refusal can be read. Either return value is accepted here, as long
  // as the power-up is marked refused.
  EXPECT_FALSE(bench->PowerUp() && !bench->PowerUpRefused());
  EXPECT_TRUE(bench->PowerUpRefused());
}

TEST(MbbsBch4RefusalTest, Settings) {
  Geometry small = Imx2K(4);
  small.main_words = 512, small.spare_words = 16;
  Geometry huge = Imx2K(4);
  // At two bits per block, 8192 blocks fill the 2048 main bytes exactly; one block more does not
  // fit.
  huge.dev_blocks = huge.img_blocks = 8193;
  std::map<std::string, uint32_t> unused_first = MbbsSettings({{0, 0, 0}, {10, 3, 9}});
  // Partition 0 now has no start, yet partition 1 is still compared with it and refused, so an
  // unused partition cannot come before a used one.
  unused_first.erase("ALG_MBBS: Partition 0 Start");
  struct Case {
    Geometry g;
    std::map<std::string, uint32_t> settings;
    const char* message;
  } cases[] = {
      {small, MbbsSettings(kParts), "This BBM only support large page device."},
      {huge, MbbsSettings(kParts), "BBTable format is wrong."},
      {Imx2K(4), MbbsSettings({{0, 10, 9}}), "Partition size too small for data."},
      {Imx2K(4), MbbsSettings({{0, 6, 9}, {8, 3, 9}}), "Partition overlap."},
      {Imx2K(4), unused_first, "Partition overlap."},
      {Imx2K(4), MbbsSettings({{0, 4, 9}}), "U-Boot Size must be multiple of Blocks Group."},
      {Imx2K(4), [] {
         auto s = MbbsSettings(kParts);
         s["MBBS BCH4: Blocks Group for U-Boot"] = 0;
         return s;
       }(),
       "U-Boot Size must be multiple of Blocks Group."},
      {Imx2K(4), [] {
         auto s = MbbsSettings(kParts);
         s["BB-Table reserved block number"] = 1;
         return s;
       }(),
       "BB-Table location or reserved block number error."},
      {Imx2K(4), [] {
         auto s = MbbsSettings(kParts);
         s["BB-Table location"] = 64;
         return s;
       }(),
       "BB-Table location or reserved block number error."},
      {Imx2K(4), [] {
         auto s = MbbsSettings(kParts);
         s["ALG_MBBS: BBS 0 partition"] = 16;
         return s;
       }(),
       "BBS Partition index error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const InitAttempt attempt = InitializeOnce(kId, c.g, c.settings);
    EXPECT_EQ(attempt.step, "Initialize");
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, ERR_RUNTIME);
    EXPECT_EQ(attempt.abort->message, c.message);
    // A refused Initialize still has to leave nothing alive once the scheme is deleted.
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
}

}  // namespace
}  // namespace bbm_test
