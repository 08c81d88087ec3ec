// "Skip_QD_BBT": the QD table pair in every chip's last two good blocks.
#include <gtest/gtest.h>

#include <vector>

#include "BBMgr_Skip_QD_BBT.h"
#include "QDBBT.h"
#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 227;
constexpr uint32_t kMain = 2048;
constexpr uint32_t kSpare = 64;

// A run of n consecutive block numbers: Blocks(1, 18) is 1 to 18.
std::vector<uint32_t> Blocks(uint32_t first, uint32_t n) {
  std::vector<uint32_t> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back(first + i);
  return v;
}

std::array<uint32_t, 4> Translate(SchemeBench& bench, uint32_t logical) {
  std::array<uint32_t, 4> phys{};
  bench.Scheme()->BlockNumTranslate(logical, phys.data());
  return phys;
}

// Start may be called repeatedly in one test, since emplace destroys the previous bench before it
// builds the next. The power-up result is kept in powered instead of being asserted, because some
// cases expect a refusal.
struct QdBbtTest : testing::Test {
  void Start(std::array<std::vector<uint32_t>, 4> bad, sim::ReportPolicy policy = sim::ReportPolicy::kGoOn,
             uint8_t active = 0x0F) {
    BenchSetup setup = SetupFor(kId, Byte2K(), std::move(bad), policy);
    setup.active_duts = active;
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    powered = bench->PowerUp();
  }
  std::optional<SchemeBench> bench;
  bool powered = false;
};

TEST_F(QdBbtTest, ACleanChipHasBbt0InTheLastBlockAndBbt1BelowIt) {
  Start({});
  ASSERT_TRUE(powered);
  EXPECT_EQ(bench->Scheme()->GetBadBlockMarkOffset(), 48u);
  EXPECT_EQ(Translate(*bench, 1023), (std::array<uint32_t, 4>{1023, 1023, 1023, 1023}));
  EXPECT_EQ(Translate(*bench, 1022), (std::array<uint32_t, 4>{1022, 1022, 1022, 1022}));

  const PageAnswer header = PageGet(*bench, 1023, 0);
  ASSERT_EQ(header.mode, BadBlockMgr::DATA_MODE_SET);
  std::vector<uint8_t> head(31, 0);
  // Four steps over a three-letter literal: the fourth byte is the terminating zero, which belongs
  // to the signature.
  for (uint32_t i = 0; i < 4; ++i) head[i] = "BBT"[i];
  head[13] = 0x02;
  EXPECT_EQ(Bytes(header.For(2), 0, 31), head);
  EXPECT_EQ(Bytes(header.For(2), 31, kMain - 31), std::vector<uint8_t>(kMain - 31, 0xFF));
  // The spare area starts with 16 code bytes, of which just the first two are nonzero here; the
  // remaining 48 stay erased.
  std::vector<uint8_t> codes(16, 0);
  codes[0] = 0x79, codes[1] = 0x10;
  EXPECT_EQ(Bytes(header.For(2), kMain, 16), codes);
  EXPECT_EQ(Bytes(header.For(2), kMain + 16, kSpare - 16), std::vector<uint8_t>(kSpare - 16, 0xFF));

  const PageAnswer map = PageGet(*bench, 1023, 1);
  // No bad blocks leaves every map bit set, and the codes of such an all-0xFF page are zero.
  EXPECT_EQ(Bytes(map.For(2), 0, kMain), std::vector<uint8_t>(kMain, 0xFF));
  EXPECT_EQ(Bytes(map.For(2), kMain, 16), std::vector<uint8_t>(16, 0x00));
  EXPECT_EQ(Bytes(map.For(2), kMain + 16, kSpare - 16), std::vector<uint8_t>(kSpare - 16, 0xFF));

  const PageAnswer bbt1 = PageGet(*bench, 1022, 0);
  // Byte 8 is the copy number. It is the sole change in the header between BBT0 and BBT1, and it
  // is why the first codes differ as well.
  head[8] = 1;
  EXPECT_EQ(Bytes(bbt1.For(2), 0, 31), head);
  EXPECT_EQ(Bytes(bbt1.For(2), kMain, 2), (std::vector<uint8_t>{0x39, 0x20}));
  EXPECT_EQ(Bytes(PageGet(*bench, 1022, 1).For(2), 0, kMain + kSpare), Bytes(map.For(2), 0, kMain + kSpare));

  // Page 2 of a table block is image data again, for every chip alike.
  const PageAnswer image = PageGet(*bench, 1023, 2, 1023);
  EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(image.For(0), ImagePage(*bench, 0, 2));
}

TEST_F(QdBbtTest, ABadLastBlockMovesThePairDown) {
  Start({{{}, {}, {1023}, {}}});
  ASSERT_TRUE(powered);
  // With 1023 bad on DUT 2 its BBT0 takes 1022 and its BBT1 takes 1021. The logical numbers 1023
  // and 1022 still address the pair on every chip, so DUT 1 is unaffected.
  EXPECT_EQ(Translate(*bench, 1023)[2], 1022u);
  EXPECT_EQ(Translate(*bench, 1022)[2], 1021u);
  EXPECT_EQ(Translate(*bench, 1023)[1], 1023u);
  const PageAnswer bbt0 = PageGet(*bench, 1023, 0);
  const PageAnswer bbt1 = PageGet(*bench, 1022, 0);
  // The header's bad-block count, a little-endian word at byte 16.
  EXPECT_EQ(Bytes(bbt0.For(2), 16, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  const PageAnswer map = PageGet(*bench, 1023, 1);
  // The map has two bits per block, four blocks to a byte, lowest block in the lowest bits. Block
  // 1023 = 255 * 4 + 3 therefore clears the top two bits of byte 255, which gives 0x3F.
  EXPECT_EQ(map.For(2)[255], 0x3F);
  EXPECT_EQ(Bytes(map.For(2), 0, 255), std::vector<uint8_t>(255, 0xFF));
  EXPECT_EQ(Bytes(map.For(2), kMain, 2), (std::vector<uint8_t>{0x01, 0x10}));
  EXPECT_EQ(Bytes(PageGet(*bench, 1022, 1).For(2), 0, kMain + kSpare), Bytes(map.For(2), 0, kMain + kSpare));
  // The copies differ only in the copy number and the header's first code.
  std::vector<uint8_t> a = Bytes(bbt0.For(2), 0, kMain + kSpare);
  std::vector<uint8_t> b = Bytes(bbt1.For(2), 0, kMain + kSpare);
  // Blanks the copy number and the first two code bytes in both copies; all other bytes must
  // match.
  for (uint32_t i : {8u, kMain, kMain + 1}) a[i] = b[i] = 0;
  EXPECT_EQ(a, b);
}

TEST_F(QdBbtTest, TheBlocksBetweenTheSkipAreaAndThePairAreDeselected) {
  BenchSetup setup = SetupFor(kId, Byte2K(), {});
  // Clearing the host's selection for index 1 makes every block start out selected, so what is
  // deselected afterwards is the scheme's doing.
  setup.configure_host = [](sim::HostConfig& c) { c.selection[1].clear(); };  // every block selected
  {
    SchemeBench all(setup);
    ASSERT_TRUE(all.Initialize());
    // Blocks 0 to 1003 are the skip area, 1024 less the budget of 20. Blocks 1022 and 1023 hold
    // the pair, which leaves 1004 to 1021 as the gap.
    for (uint32_t b : {0u, 1003u, 1022u, 1023u}) EXPECT_TRUE(all.Host().Selected(1, b)) << b;
    for (uint32_t b = 1004; b <= 1021; ++b) EXPECT_FALSE(all.Host().Selected(1, b)) << b;
  }
  // A one-block image leaves the pair deselected; the scheme selects it.
  SchemeBench one_block(SetupFor(kId, Byte2K(), {}));
  ASSERT_TRUE(one_block.Initialize());
  EXPECT_TRUE(one_block.Host().Selected(1, 1023));
  EXPECT_TRUE(one_block.Host().Selected(1, 1022));
}

TEST_F(QdBbtTest, ASkipAreaReachingThePairIsReported) {
  struct Case {
    uint32_t bad;
    sim::ReportPolicy policy;
    bool reported;
    bool powered;
  };
  // The limit lies between 18 and 19 bad blocks. The last image block, 1003, shifts by the number
  // of bad blocks below it: 1003 + 18 = 1021 still clears the pair, while 1003 + 19 = 1022 hits
  // BBT1. Only then is there a report, and the policy decides whether the power-up goes on.
  const Case cases[] = {
      {18, sim::ReportPolicy::kStop, false, true},
      {19, sim::ReportPolicy::kGoOn, true, true},
      {19, sim::ReportPolicy::kStop, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bad) + " bad blocks");
    Start({{Blocks(1, c.bad), {}, {}, {}}}, c.policy);
    EXPECT_EQ(powered, c.powered);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BBT blocks overlap image blocks on Skt4"), c.reported ? 1u : 0u);
    EXPECT_EQ(bench->Host().FailReports().size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    EXPECT_EQ(bench->Host().FailReports()[0].mask, 0x01);
    // The image block on DUT 0's BBT1 block is left out there, and there only.
    EXPECT_EQ(Translate(*bench, 1003)[0], 1022u);
    const PageAnswer page = PageGet(*bench, 1003, 5, 1003);
    EXPECT_EQ(page.mode, BadBlockMgr::DATA_MODE_SET);
    // The null entry leaves DUT 0 out, which needs per-DUT data; the other DUTs still get the
    // image page.
    EXPECT_EQ(page.data[0], nullptr);
    EXPECT_EQ(page.data[1], ImagePage(*bench, 0, 5));
    // One block lower, logical 1002 lands on 1021 on DUT 0 and is programmed normally.
    EXPECT_EQ(PageGet(*bench, 1002, 5, 1002).For(0), ImagePage(*bench, 0, 5));
  }
}

TEST_F(QdBbtTest, EmptySocketsStillGetTheirArea) {
  // Mask 0x01 leaves DUT 0 as the only active one. DUTs 1 to 3 must get the same header signature
  // and codes as a clean active chip.
  Start({}, sim::ReportPolicy::kGoOn, 0x01);
  ASSERT_TRUE(powered);
  for (uint32_t d = 1; d < 4; ++d) {
    const uint8_t* header = PageGet(*bench, 1023, 0).For(d);
    EXPECT_EQ(Bytes(header, 0, 4), (std::vector<uint8_t>{0x42, 0x42, 0x54, 0x00})) << "DUT" << d;
    EXPECT_EQ(Bytes(header, kMain, 2), (std::vector<uint8_t>{0x79, 0x10})) << "DUT" << d;
  }
}

TEST(QdBbtFormatTest, TheHeaderCountIsLittleEndian) {
  QDBBT bbt(kMain + kSpare, kMain);
  // The filler differs from what the table code writes here, so a stray write into another DUT's
  // pages would show.
  std::vector<uint8_t> area(bbt.AreaBytes(), 0x5A);
  bbt.Attach(area.data());
  bbt.Prefill(3);
  bbt.HeaderWrite(3, 1, 0x123);
  const uint8_t* header = bbt.Page(3, 1, 0);
  // Each DUT has four consecutive pages, two per copy. DUT 3, copy 1, page 0 is therefore page 3 *
  // 4 + 2 = 14 of the area.
  EXPECT_EQ(header, area.data() + 3 * 4 * (kMain + kSpare) + 2 * (kMain + kSpare));
  // Byte 8 is copy 1, byte 13 the fixed 0x02, and byte 16 starts the count: 0x123 is stored as 23
  // 01 00 00.
  EXPECT_EQ(Bytes(header, 8, 12), (std::vector<uint8_t>{1, 0, 0, 0, 0, 2, 0, 0, 0x23, 0x01, 0, 0}));
  EXPECT_EQ(Bytes(header, 20, 11), std::vector<uint8_t>(11, 0));
  EXPECT_EQ(area[3 * 4 * (kMain + kSpare) - 1], 0x5A) << "DUT 2's pages are not touched";
}

TEST(QdBbtFormatTest, MarkersLandInBothMaps) {
  QDBBT bbt(kMain + kSpare, kMain);
  std::vector<uint8_t> area(bbt.AreaBytes(), 0);
  bbt.Attach(area.data());
  bbt.Prefill(0);
  const BadBlockMgr::BadBlkTable list[] = {{0, 0}, {5, 0}, {6, 0}, {8191, 0}};
  bbt.Build(0, list, 4);
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const uint8_t* map = bbt.Page(0, copy, 1);
    // Block 0 clears bits 0 and 1 of byte 0, giving 0xFC. Blocks 5 and 6 share byte 1 and clear
    // bits 2 to 5, giving 0xC3.
    EXPECT_EQ(Bytes(map, 0, 3), (std::vector<uint8_t>{0xFC, 0xC3, 0xFF})) << "copy " << copy;
    // Block 8191 = 2047 * 4 + 3 is the last one a 2048-byte map can hold, in the top bits of the
    // final byte.
    EXPECT_EQ(map[kMain - 1], 0x3F) << "copy " << copy;
  }
  EXPECT_EQ(Bytes(bbt.Page(0, 1, 1), kMain, 16), Bytes(bbt.Page(0, 0, 1), kMain, 16));
}

}  // namespace
}  // namespace bbm_test
