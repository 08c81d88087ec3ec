// "BBM_ReadBack": a window of chip blocks read into the image, bad blocks left untouched.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BBMgr_ReadBack.h"
#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 140;

struct ReadBackTest : testing::Test {
  void Start(std::map<std::string, uint32_t> settings, std::array<std::vector<uint32_t>, 4> bad = {},
             const Geometry& g = ThisDevice()) {
    // kStop makes the power-up check meaningful: if the scheme reported a bad block and obeyed the
    // answer, PowerUp would fail.
    BenchSetup setup = SetupFor(kId, g, std::move(bad), sim::ReportPolicy::kStop);
    setup.settings = std::move(settings);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp()) << "bad blocks never stop a read-back";
    // The pointer is borrowed from the bench, so each new Start replaces it together with the
    // bench.
    scheme = static_cast<BBMgr_ReadBack*>(bench->Scheme());
  }
  std::array<uint32_t, 4> Translate(uint32_t block) {
    std::array<uint32_t, 4> phys{};
    scheme->BlockNumTranslate(block, phys.data());
    return phys;
  }
  // Image block's page 0 as the scheme hands it: its place in the window or null.
  const uint8_t* Data(uint32_t block) { return PageGet(*bench, block, 0, block).For(0); }

  std::optional<SchemeBench> bench;
  BBMgr_ReadBack* scheme = nullptr;
};

TEST_F(ReadBackTest, WithoutSettingsBadBlocksGiveNullPages) {
  Start({}, {{{0}, {7}, {}, {}}});
  EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
  // A bad block translates to 0 on the DUT that has it, here DUT 1. The 0 is a filler and does not
  // point at chip block 0.
  EXPECT_EQ(Translate(7), (std::array<uint32_t, 4>{7, 0, 7, 7}));
  // Block 7 is bad on DUT 1 alone, yet Data asks for DUT 0 and gets null too: one bad chip takes
  // the page from it as well.
  EXPECT_EQ(Data(7), nullptr);
  EXPECT_EQ(Data(0), nullptr);
  EXPECT_EQ(Data(6), ImagePage(*bench, 0, 0));
  EXPECT_FALSE(scheme->HasSpecialBBmark());
  EXPECT_TRUE(bench->Host().FailReports().empty());
}

TEST_F(ReadBackTest, AMovedWindowStartsAtImageBlockZero) {
  Start({{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 100}, {"BBM RB: Total Read Blocks", 50}},
        {{{}, {}, {105}, {}}});
  EXPECT_EQ(scheme->NumBlocksProgGet(), 50u);
  EXPECT_EQ(scheme->NumBlocksReadGet(), 50u);
  // Image block n reads chip block 100 + n, so the 50-block window runs from 100 to 149. The bad
  // list is searched with the chip number: image block 5 is chip block 105, which is bad on DUT 2.
  EXPECT_EQ(Translate(0), (std::array<uint32_t, 4>{100, 100, 100, 100}));
  EXPECT_EQ(Translate(49), (std::array<uint32_t, 4>{149, 149, 149, 149}));
  EXPECT_EQ(Translate(5), (std::array<uint32_t, 4>{105, 105, 0, 105})) << "the lists hold chip blocks";
  EXPECT_EQ(Data(5), nullptr);
  EXPECT_EQ(Data(4), ImagePage(*bench, 0, 0));
  EXPECT_EQ(Data(49), ImagePage(*bench, 0, 0));
  // The window fills image blocks 0 to 49, so block 60 has no chip block behind it.
  EXPECT_EQ(Data(60), nullptr) << "over range B";
  const std::vector<std::string>& log = bench->Host().EventLog();
  EXPECT_EQ(LinesEqual(log,
                       "Only blocks #100th ~ #149th of the chip will be read and other location of the image "
                       "file is meaningless\n"),
            1u);
  EXPECT_EQ(LinesEqual(log,
                       "#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image "
                       "file.\n"),
            1u);
}

TEST_F(ReadBackTest, AWindowInPlaceReadsOnlyItsBlocks) {
  // From 100, a total of 2000 would pass the device end, so the window is cut to 100 to 1023.
  // Without the move setting, image and chip numbers stay equal and the image keeps its 1024
  // blocks.
  Start({{"BBM RB: Read Chip Blocks From", 100}, {"BBM RB: Total Read Blocks", 2000}});
  EXPECT_EQ(scheme->NumBlocksProgGet(), 1024u);
  EXPECT_EQ(Translate(100), (std::array<uint32_t, 4>{100, 100, 100, 100}));
  EXPECT_EQ(Data(99), nullptr) << "over range A";
  EXPECT_EQ(Data(100), ImagePage(*bench, 0, 0));
  EXPECT_EQ(Data(1023), ImagePage(*bench, 0, 0));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(),
                       "Only blocks #100th ~ #1023th of the chip will be read and other "
                       "location of the image file is meaningless\n"),
            1u);
}

TEST_F(ReadBackTest, OutOfRangeSettingsAreAdjusted) {
  struct Case {
    const char* name;
    std::map<std::string, uint32_t> settings;
    uint32_t from;
    uint32_t total;
  };
  // A start at the end, 1024, falls back to 0. A total that is too long is cut to what remains,
  // 1024 - 1000 = 24. A missing or zero total means everything from the start on, which is 1024 -
  // 100 = 924 for a start of 100.
  const Case cases[] = {
      {"in place, from at the window end", {{"BBM RB: Read Chip Blocks From", 1024}}, 0, 1024},
      {"moved, from at the device end",
       {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 1024}, {"BBM RB: Total Read Blocks", 10}},
       0,
       10},
      {"moved, total past the device",
       {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 1000}, {"BBM RB: Total Read Blocks", 30}},
       1000,
       24},
      {"moved, total 0", {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Total Read Blocks", 0}}, 0, 1024},
      {"moved, a start alone", {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 100}}, 100, 924},
      {"in place, a start alone", {{"BBM RB: Read Chip Blocks From", 100}}, 100, 924},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.settings);
    EXPECT_EQ(scheme->m_read_from_block, c.from);
    EXPECT_EQ(scheme->m_total_read_blocks, c.total);
  }
}

TEST_F(ReadBackTest, AMarkStyleBuildsAOneCodeTable) {
  Start({{"BBM RB: BB Mark Style", 4}, {"BBM RB: BB Mark Location", 5}}, {}, Byte2K());
  ASSERT_TRUE(scheme->HasSpecialBBmark());
  const uint16_t* table = scheme->GetSpecialBBmark();
  ASSERT_NE(table, nullptr);
  // The table has 65 entries, one more than the 64 spare bytes. Those before the mark location are
  // 0, the one at location 5 holds the style 4, and all later ones are 15.
  std::vector<uint16_t> expected(65, 15);
  for (uint32_t i = 0; i < 5; ++i) expected[i] = 0;
  expected[5] = 4;
  EXPECT_EQ(std::vector<uint16_t>(table, table + 65), expected);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BB mark located at #5th of spare area, style is 0x4\n"), 1u);
}

TEST_F(ReadBackTest, ReadBadBlocksReadsThemLikeGoodOnes) {
  Start({{"BBM RB: Read Bad Blocks", 1}}, {{{}, {7}, {}, {}}});
  // With this setting DUT 1's bad block 7 translates to itself instead of the filler 0, and its
  // page is the image's own instead of null.
  EXPECT_EQ(Translate(7), (std::array<uint32_t, 4>{7, 7, 7, 7}));
  EXPECT_EQ(Data(7), ImagePage(*bench, 0, 0));
}

}  // namespace
}  // namespace bbm_test
