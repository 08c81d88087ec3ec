// "Monahans BBM": the reserved pool at the end of the chip, the replacements counted down
// from its top, each chip's relocation table in the last page of block 0 and its code.
#include <gtest/gtest.h>

#include <optional>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/MonahansECC6.h"

namespace bbm_test::monahans {
namespace {

constexpr uint32_t kId = 108;
const std::map<std::string, uint32_t> kPool16 = {{"MON: Number of Reserved blocks", 16}};

// The map comes in by value, so a change made for one test never reaches the shared constant. The
// assignment also overwrites a setting that is already there.
std::map<std::string, uint32_t> With(std::map<std::string, uint32_t> settings, const std::string& name, uint32_t v) {
  settings[name] = v;
  return settings;
}

class MonahansTest : public testing::Test {
 protected:
  // Emplacing destroys the previous bench, so a test may call this several times but must be done
  // with whatever it took from one bench before it starts the next. Initialize has to come before
  // PowerUp. The index into bad is the DUT's number.
  void Start(const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
             const std::map<std::string, uint32_t>& settings = kPool16, uint32_t id = kId) {
    bench.emplace(RelocSetup(id, g, std::move(bad), settings));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // The table differs from chip to chip, so the page has to come back in the mode that gives each
  // DUT its own data, and For picks the one asked for.
  const uint8_t* TablePage(uint32_t dut) {
    const PageAnswer a = PageGet(*bench, 0, bench->Setup().geometry.pages_per_block - 1);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  std::optional<SchemeBench> bench;
};

TEST_F(MonahansTest, ACleanChipGetsAnEmptyTable) {
  Start(Byte2K(), {});
  // 68 bytes are the whole table area for a pool of 16: a 4-byte head and 4 bytes for each of the
  // 16 entries.
  EXPECT_EQ(Bytes(TablePage(3), 0, 68), RelocTableBytes({}, 16, false));
  EXPECT_EQ(Bytes(TablePage(3), 0, 4), (std::vector<uint8_t>{0x4E, 0x52, 0x00, 0x00}));
}

TEST_F(MonahansTest, BadBlocksTakeThePoolsGoodBlocksFromTheTopDown) {
  // Block 1023 is bad itself and cannot serve, so block 5 goes to 1022, stored as FE 03. Being
  // inside the pool, 1023 is listed with FF FF in place of a replacement.
  Start(Byte2K(), {{{}, {5, 1023}, {}, {}}});
  EXPECT_EQ(Bytes(TablePage(1), 0, 12),
            (std::vector<uint8_t>{0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xFE, 0x03, 0xFF, 0x03, 0xFF, 0xFF}));
  // The 14 unused entries, 68 - 12 = 56 bytes, stay FF.
  EXPECT_EQ(Bytes(TablePage(1), 12, 56), std::vector<uint8_t>(56, 0xFF));
  // Only DUT 1 has bad blocks, so only its column moves.
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{5, 1022, 5, 5}));
  EXPECT_EQ(Translate(*bench, 6), (std::array<uint32_t, 4>{6, 6, 6, 6}));
  EXPECT_EQ(Bytes(TablePage(0), 0, 4), (std::vector<uint8_t>{0x4E, 0x52, 0x00, 0x00}));
}

TEST_F(MonahansTest, AWideChipHoldsTheTableAsItsWords) {
  Start(Wide(Byte2K()), {{{}, {5, 1023}, {}, {}}});
  // These are the numbers of the x8 test with the two bytes of each 16-bit value exchanged: 0x03FE
  // now reads 03 FE.
  EXPECT_EQ(Bytes(TablePage(1), 0, 12),
            (std::vector<uint8_t>{0x52, 0x4E, 0x00, 0x02, 0x00, 0x05, 0x03, 0xFE, 0x03, 0xFF, 0xFF, 0xFF}));
}

TEST_F(MonahansTest, ThePoolEndSettingMovesTheReplacementsButNotTheDeselection) {
  // With the end at 60 the search starts at 59, so block 3 gets 59 and block 9 gets 58. The
  // deselected range still follows from the pool size alone: 64 - 16 = 48, up to 63.
  Start(Imx2K(32), {{{3, 9}, {}, {}, {}}}, With(kPool16, "MON: Next Block of Reserved Area", 60));
  EXPECT_EQ(Translate(*bench, 3)[0], 59u);
  EXPECT_EQ(Translate(*bench, 9)[0], 58u);
  EXPECT_TRUE(bench->Host().Selected(1, 0));
  for (uint32_t b = 48; b < 64; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 48u);
}

TEST_F(MonahansTest, TheTablePageKeepsTheImageBehindTheTableAndGetsItsCode) {
  const Geometry g = Imx2K(32);
  for (const uint32_t spare : {0u, 1u}) {
    for (const Geometry& geo : {g, Wide(g)}) {
      SCOPED_TRACE(testing::Message() << "spare area " << spare << " bus " << int{geo.bus_width});
      Start(geo, {{{}, {}, {7}, {}}}, With(kPool16, "Spare area", spare));
      const uint8_t* image = ImagePage(*bench, 0, 31);
      const uint8_t* page = TablePage(2);
      if (!spare) {
        // 68 + 2044 = 2112, so without the code all main and spare bytes behind the table are the
        // image's.
        EXPECT_EQ(Bytes(page, 68, 2044), Bytes(image, 68, 2044));
        continue;
      }
      // With the code on, the image's bytes run only to 2048 + 40 = 2088; the last 24 spare bytes
      // belong to the code.
      EXPECT_EQ(Bytes(page, 68, 2020), Bytes(image, 68, 2020));
      std::vector<uint8_t> expected(page, page + 2112);
      // The code is wiped from the copy first, so the match below cannot come from bytes that were
      // merely copied with the page.
      std::fill(expected.begin() + 2048 + 40, expected.end(), 0);
      MonahansECC6Store(expected.data(), 2048, 64, geo.bus_width / 8);
      EXPECT_EQ(Bytes(page, 2088, 24), Bytes(expected.data(), 2088, 24));
      // Shows that the scheme really replaced these bytes, and that the image did not happen to
      // hold the right code already.
      EXPECT_NE(Bytes(page, 2088, 24), Bytes(image, 2088, 24));
    }
  }
}

TEST_F(MonahansTest, ForceFFLeavesTheTwentyThreePagesBeforeTheTableErased) {
  Start(Imx2K(32), {}, With(kPool16, "MON: Force filling FF to reserved bad block tables", 1));
  for (uint32_t p = 0; p < 32; ++p) {
    const PageAnswer a = PageGet(*bench, 0, p);
    // Page 31 is the table page, which comes per DUT, so the gang mode expected below does not
    // apply to it.
    if (p == 31) continue;
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_GANG);
    // A null buffer stands for a page left erased. The 23 pages before page 31 are 8 to 30; pages
    // 0 to 7 still come from the image.
    EXPECT_EQ(a.For(0), p < 8 ? ImagePage(*bench, 0, p) : nullptr) << p;
  }
  // The value 2 does not switch the filling on: page 20 comes from the image again.
  Start(Imx2K(32), {}, With(kPool16, "MON: Force filling FF to reserved bad block tables", 2));
  EXPECT_EQ(PageGet(*bench, 0, 20).For(0), ImagePage(*bench, 0, 20));
}

TEST_F(MonahansTest, ASocketWithMoreBadBlocksThanThePoolIsReported) {
  BenchSetup s = RelocSetup(kId, Imx2K(32), {{{}, {}, {2, 3, 4}, {9}}}, {{"MON: Number of Reserved blocks", 2}});
  for (const sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    s.report_policy = policy;
    bench.emplace(s);
    ASSERT_TRUE(bench->Initialize());
    // The result is not asserted here because the stop policy makes power-up refuse. The log line
    // and the single report must be the same under either policy.
    bench->PowerUp();
    EXPECT_EQ(bench->PowerUpRefused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Found too many bad blocks: 3, on DUT2, max allowed is 2 \n"), 1u);
    ASSERT_EQ(bench->Host().FailReports().size(), 1u);
    // Bit 2 is DUT 2, the one with three bad blocks against a pool of two; DUT 3 with its single
    // one stays out of the mask.
    EXPECT_EQ(bench->Host().FailReports()[0].mask, 0x04);
    EXPECT_EQ(bench->Host().FailReports()[0].op, AlgorithmTypes::READ);
  }
  // Going on, the socket keeps its blocks in place and gets no table.
  s.report_policy = sim::ReportPolicy::kGoOn;
  bench.emplace(s);
  ASSERT_TRUE(bench->Initialize());
  ASSERT_TRUE(bench->PowerUp());
  EXPECT_EQ(Translate(*bench, 3), (std::array<uint32_t, 4>{3, 3, 3, 3}));
  // One overfull DUT does not hold back the others: DUT 3 still gets the chip's top block, 63, for
  // its block 9.
  EXPECT_EQ(Translate(*bench, 9), (std::array<uint32_t, 4>{9, 9, 9, 63}));
  EXPECT_EQ(Bytes(TablePage(2), 0, 12), std::vector<uint8_t>(12, 0xFF));
}

TEST_F(MonahansTest, ABadBlockZeroTakesTheTableWithIt) {
  Start(Imx2K(32), {{{0, 4}, {}, {}, {}}});
  // Block 0 is replaced like any other block, and as the lowest it gets the first replacement, 63.
  // Block 4 takes the next one, 62.
  EXPECT_EQ(Translate(*bench, 0)[0], 63u);
  EXPECT_EQ(Translate(*bench, 4)[0], 62u);
  // The log numbers the sockets differently from the bad lists: DUT 0 appears as Skt4.
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Block 0 is bad on Skt4"), 1u);
}

TEST_F(MonahansTest, PagesOutsideTheImageAreRefused) {
  Start(Imx2K(32), {});
  // Each pair is one step past a limit: block 48 is the first of the pool (64 - 16), and page 32
  // is the first after a 32-page block.
  for (const auto& [block, page] : {std::pair{48u, 0u}, std::pair{0u, 32u}}) {
    const auto abort = PageAbort(*bench, block, page);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ADDRESS);
    EXPECT_FALSE(abort->has_message);
  }
}

TEST(MonahansRefusals, SettingsAndGeometry) {
  const Geometry g = Imx2K(32);
  Geometry small = g;
  small.main_words = 512, small.spare_words = 16;
  // The cases sit right at the limits. A pool of 65 is one more than the chip's 64 blocks, while
  // 64 itself passes. A table takes 4 + 4R bytes, so a pool of 511 needs 2048, exactly the main
  // area, and is refused.
  ExpectRefusals(
      kId,
      {
          {"no pool size", g, {}, {}, "Initialize", ERR_RUNTIME, "Missed Special Feature 'MON: Number of Reserved blocks'"},
          {"pool beyond the chip", g, {{"MON: Number of Reserved blocks", 65}}, {}, "Initialize", ERR_RUNTIME,
           "the value of 'MON: Number of Reserved blocks' is over range!"},
          {"table beyond the main area", Byte2K(), {{"MON: Number of Reserved blocks", 511}}, {}, "Initialize",
           ERR_RUNTIME, "No Enough space for the BB table\n"},
          {"small pages", small, kPool16, {}, "Initialize", ERR_RUNTIME,
           "Only Large page devices supportted by this BBM now"},
          {"no memory", g, kPool16, [](sim::HostConfig& c) { c.mem_fail_call = 4; }, "Initialize", ERR_RUNTIME,
           "No Enough memory allocated\n"},
      },
      {"a pool of the whole chip's size", g, {{"MON: Number of Reserved blocks", 64}}, {}, "", 0, nullptr},
      {"BBMgr_Monahans::Initialize () m_dev_word_size = #1Byte\n", "Number of Reserved blocks=#64\n",
       "BBMgr_Monahans: dtor\nBadBlockMgr: dtor\n"});
  // The accepting side of the table limit: 4 + 4 x 510 = 2044 bytes still fit a 2048-byte page.
  ExpectRefusals(kId, {}, {"510 on a 2048-byte page", Byte2K(), {{"MON: Number of Reserved blocks", 510}}, {}, "", 0, nullptr},
                 {"Number of Reserved blocks=#510\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
