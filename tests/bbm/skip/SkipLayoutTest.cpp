// Where the whole-device skip variants put the image: their translations, counts and
// the pages they leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "SkipTestSupport.h"
#include "ose/TraceSink.h"

namespace bbm_test::skip {
namespace {

// The skip family: every one of them lays the image out as Skip does, wherever its own
// rule (an area, page holes, a table) does not apply. The bad blocks sit at base + 3,
// 5 and 6, off the scheme's own area.
struct PlainCase {
  uint32_t id;
  Geometry geometry;
  Settings settings;
  uint32_t base = 0;
  friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << "id " << c.id; }
};

std::vector<PlainCase> PlainCases() {
  const Geometry dev = ThisDevice();
  const Settings offset{{"Bad Block Marker Offset", 7}};
  const Settings area{{"Required good block area: Start block", 100}, {"Required good block area: Number of blocks", 20}};
  return {{1, dev, {}},          {60, dev, offset},        {88, LargePage8(), {}, 10}, {94, LargePage8(), area},
          {98, dev, {}},         {138, dev, {}},           {176, dev, {}},            {186, dev, {}},
          {150, LargePage8(), {}}, {23, dev, {}},          {146, dev, {}},            {139, dev, {}},
          {192, dev, {}},        {251, dev, {}}};
}

class PlainSkipTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainSkipTest, LaysTheImageOutAsSkip) {
  const PlainCase& c = GetParam();
  const uint32_t b = c.base;
  auto bench = PoweredUp(SetupFor(c.id, c.geometry, {b + 3, b + 5, b + 6}, c.settings));
  ASSERT_TRUE(bench);
  BadBlockMgr& scheme = *bench->Scheme();
  EXPECT_EQ(scheme.NumBlocksProgGet(), 1004u);
  EXPECT_EQ(scheme.NumBlocksReadGet(), 1004u);

  const uint32_t expected[] = {b, b + 1, b + 2, b + 4, b + 7, b + 8};
  for (uint32_t i = 0; i < 6; ++i) {
    const Translation t = Translate(*bench, b + i);
    ASSERT_FALSE(t.abort) << t.abort->Text();
    EXPECT_EQ(t.phys[1], expected[i]) << "logical " << b + i;
    EXPECT_EQ(t.phys[0], b + i);
  }
  // Every logical block on the DUT's next good block, up to the count.
  for (uint32_t logical = 0, block = 0; logical < scheme.NumBlocksProgGet(); ++logical, ++block) {
    while (block == b + 3 || block == b + 5 || block == b + 6) ++block;
    const Translation t = Translate(*bench, logical);
    ASSERT_FALSE(t.abort) << "logical " << logical << ": " << t.abort->Text();
    ASSERT_EQ(t.phys[1], block) << "logical " << logical;
  }

  // Past the device end on a DUT the host has switched off is still an error.
  bench->Programmer().SetActiveDuts(0x0D);
  const Translation past = Translate(*bench, 1021);
  ASSERT_TRUE(past.abort);
  EXPECT_EQ(past.abort->code, ERR_ADDRESS);
}

INSTANTIATE_TEST_SUITE_P(Schemes, PlainSkipTest, testing::ValuesIn(PlainCases()),
                         SchemeIdName());

// Exact maps: DUT 1 with the bad blocks, the other DUTs clean.
struct MapCase {
  std::string name;
  uint32_t id;
  Geometry geometry;
  std::vector<uint32_t> bad;
  struct Pair {
    uint32_t logical;
    uint32_t on_bad_dut;
    uint32_t on_clean_dut;
  };
  std::vector<Pair> pairs;
  std::optional<uint32_t> count = {};
  Settings settings = {};
  friend void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<MapCase> MapCases() {
  const Settings area{{"Required good block area: Start block", 100}, {"Required good block area: Number of blocks", 20}};
  return {
      {"zone1000_2048_clean", 21, Zoned(2048), {}, {{1000, 1000, 1000}, {1001, 1024, 1024}, {2000, 2023, 2023}}, 2001},
      {"zone1000_3072_clean", 21, Zoned(3072), {}, {{2001, 2048, 2048}}, 3001},
      {"zone1000_2048_bad", 21, Zoned(2048), {5, 1030}, {{1000, 1001, 1000}, {1006, 1029, 1029}, {1007, 1031, 1030}}},
      {"zone1000_1500", 21, Zoned(1500), {}, {{1000, 1000, 1000}, {1001, 1024, 1024}, {1476, 1499, 1499}}, 1477},
      {"zone1000_1024", 21, Zoned(1024), {}, {{1000, 1000, 1000}}, 1001},
      {"zone2_2048_clean", 54, Zoned(2048), {}, {{999, 999, 999}, {1000, 1024, 1024}, {1999, 2023, 2023}}, 2000},
      {"zone2_3072_clean", 54, Zoned(3072), {}, {{2000, 2048, 2048}}, 3000},
      {"zone2_2048_bad", 54, Zoned(2048), {1024, 1030}, {{1000, 1025, 1024}, {1006, 1032, 1030}}},
      {"zone2_zone0_bad_leaves_zone1", 54, Zoned(2048), {3, 7}, {{998, 1000, 998}, {1000, 1024, 1024}}},
      {"zone2_1024", 54, Zoned(1024), {}, {{999, 999, 999}}, 1000},
      {"ombrisk_area", 88, LargePage8(), {3, 40}, {{3, 3, 3}, {39, 39, 39}, {40, 41, 40}}, 1004},
      {"rgb_area", 94, LargePage8(), {119, 120}, {{119, 119, 119}, {120, 121, 120}}, 1004, area},
      {"sdkt4c", 146, ThisDevice(), {1, 7}, {{0, 0, 0}, {1, 2, 1}, {6, 8, 6}}},
      {"block0only_clean", 209, ThisDevice(), {}, {{0, 0, 0}, {1023, 1023, 1023}}, 1024},
      {"block0only_last_good", 209, ThisDevice(), {3}, {{0, 0, 0}, {1023, 1023, 1023}}},
      {"block0only_last_bad", 209, ThisDevice(), {1023}, {{1023, 1022, 1023}}},
      {"block0only_top_run", 209, ThisDevice(), {0, 1021, 1022, 1023}, {{0, 1, 0}, {1023, 1020, 1023}}},
      {"check_image_ecc_block0", 254, ThisDevice(), {0}, {{0, 0, 0}, {1, 2, 1}, {2, 3, 2}}, 1004},
  };
}

class SkipTranslationMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(SkipTranslationMapTest, MapsExactly) {
  const MapCase& c = GetParam();
  auto bench = PoweredUp(SetupFor(c.id, c.geometry, c.bad, c.settings));
  ASSERT_TRUE(bench);
  if (c.count) {
    EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), *c.count);
    EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), *c.count);
  }
  for (const MapCase::Pair& p : c.pairs) {
    const Translation t = Translate(*bench, p.logical);
    ASSERT_FALSE(t.abort) << "logical " << p.logical << ": " << t.abort->Text();
    EXPECT_EQ(t.phys[1], p.on_bad_dut) << "logical " << p.logical;
    for (uint32_t d : {0u, 2u, 3u}) EXPECT_EQ(t.phys[d], p.on_clean_dut) << "logical " << p.logical << " DUT" << d;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipTranslationMapTest, testing::ValuesIn(MapCases()),
                         CaseName());

// The MLC schemes leave pages of logical block 0 erased on every chip, wherever that
// block lies; everything else is programmed.
struct HoleCase {
  uint32_t id;
  std::vector<uint32_t> bad;
  std::vector<uint32_t> erased;
  std::vector<uint32_t> programmed;
  friend void PrintTo(const HoleCase& c, std::ostream* os) { *os << "id " << c.id; }
};

class PageHoleTest : public testing::TestWithParam<HoleCase> {};

TEST_P(PageHoleTest, LeavesThePagesOfLogicalBlock0Erased) {
  const HoleCase& c = GetParam();
  BenchSetup setup = SetupFor(c.id, SmallPages(8, 128), c.bad);
  setup.image_blocks = 3;
  auto bench = PoweredUp(setup);
  ASSERT_TRUE(bench);
  ASSERT_TRUE(bench->Program() && bench->Verify(sim::kHostOpVerifyAfterProgram));
  EXPECT_TRUE(bench->Faults(false).empty());
  for (uint32_t d = 0; d < 2; ++d) {
    const uint32_t first = c.bad.empty() || d == 0 ? 0 : 1;  // DUT 1 may have block 0 bad
    for (uint32_t p : c.erased) EXPECT_FALSE(bench->Flash(d).Page(first, p)) << "DUT" << d << " page " << p;
    for (uint32_t p : c.programmed) EXPECT_TRUE(bench->Flash(d).Page(first, p)) << "DUT" << d << " page " << p;
    for (uint32_t p = 0; p < 128; ++p) EXPECT_TRUE(bench->Flash(d).Page(first + 1, p)) << "DUT" << d << " page " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, PageHoleTest,
    testing::Values(HoleCase{98, {}, {2, 3, 4, 5, 126, 127}, {0, 1, 6, 125}},
                    HoleCase{98, {0}, {2, 3, 4, 5, 126, 127}, {0, 1, 6, 125}},
                    HoleCase{138, {}, {4, 5, 6, 7, 8, 9, 126, 127}, {0, 3, 10, 125}},
                    HoleCase{176, {0}, {4, 5, 6, 7, 8, 9, 126, 127}, {0, 3, 10, 125}},
                    HoleCase{186, {}, {4, 5, 6, 7, 8, 9, 126, 127}, {0, 3, 10, 125}}),
    [](const auto& info) { return "id" + std::to_string(info.param.id) + (info.param.bad.empty() ? "" : "_block0_bad"); });

// Only the private area is written, however large the image.
TEST(PrivateAreaTest, ProgramsOnlyThePrivateBlocks) {
  Geometry g = LargePage8();
  g.pages_per_block = 1;
  g.img_blocks = 300;
  BenchSetup setup = SetupFor(107, g, {3}, {{"Blocks of Private Area", 100}});
  setup.image_blocks = 300;
  auto bench = PoweredUp(setup);
  ASSERT_TRUE(bench);
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 100u);
  EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), 100u);
  ASSERT_TRUE(bench->Program());
  EXPECT_TRUE(bench->Faults(false).empty());
  EXPECT_EQ(bench->Flash(0).WrittenBlocks().size(), 100u);
  EXPECT_EQ(bench->Flash(0).WrittenBlocks().back(), 99u);
  EXPECT_EQ(bench->ImageBlockIn(1, 100), 99u);
  EXPECT_FALSE(bench->Flash(1).Owner(3));
  EXPECT_FALSE(bench->Flash(1).Owner(101));
}

TEST(PrivateAreaTest, TakesTheWholeBudgetedDevice) {
  auto bench = PoweredUp(SetupFor(107, LargePage8(), {}, {{"Blocks of Private Area", 1004}}));
  ASSERT_TRUE(bench);
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 1004u);
}

// Block 0 Only cuts the job down to block 0 (and the last block when the host keeps it).
class Block0OnlySelectionTest : public testing::TestWithParam<bool> {};

TEST_P(Block0OnlySelectionTest, SelectsBlock0AndLeavesTheLastToTheHost) {
  const bool last_selected = GetParam();
  BenchSetup setup = SetupFor(209, ThisDevice());
  setup.image_blocks = 1;
  setup.configure_host = [&](sim::HostConfig& config) {
    config.selection[1].assign(1024, true);
    config.selection[1][0] = false;
    config.selection[1][1023] = last_selected;
  };
  SchemeBench bench(setup);
  sim::trace::Clear();
  ASSERT_TRUE(bench.Initialize());
  EXPECT_TRUE(bench.Host().Selected(1, 0));
  for (uint32_t b = 1; b < 1023; ++b) ASSERT_FALSE(bench.Host().Selected(1, b)) << b;
  EXPECT_EQ(bench.Host().Selected(1, 1023), last_selected);
  EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), 1024u);
  EXPECT_EQ(TraceLinesStartingWith("BBMgr_Block0OnlyType: construct").size(), 1u);
  const auto built = TraceLinesStartingWith("*******StdNand was built at ");
  ASSERT_EQ(built.size(), 1u);
  EXPECT_TRUE(built[0].ends_with("*******************"));
}

INSTANTIATE_TEST_SUITE_P(LastBlock, Block0OnlySelectionTest, testing::Bool());

// Scheme 254 keeps logical block 0 in physical block 0, bad or not, and erases what it
// translates to.
TEST(CheckImageEccTest, ErasesTheTranslatedBlocks) {
  BenchSetup setup = SetupFor(254, SmallPages(16, 2), {0});
  setup.image_blocks = 6;
  auto bench = PoweredUp(setup);
  ASSERT_TRUE(bench);
  EXPECT_TRUE(bench->Host().FailReports().empty());
  EXPECT_TRUE(bench->Scheme()->NeedBBMStyleErase());
  ASSERT_TRUE(bench->Program());
  EXPECT_EQ(bench->ImageBlockIn(1, 0), 0u);
  EXPECT_EQ(bench->ImageBlockIn(1, 2), 1u);
  EXPECT_FALSE(bench->Flash(1).Owner(1));
  ASSERT_TRUE(bench->Erase());
  for (uint32_t d = 0; d < 4; ++d) EXPECT_TRUE(bench->Flash(d).WrittenBlocks().empty()) << "DUT" << d;
  EXPECT_TRUE(bench->Faults(true).empty());
}

// Scheme 139 hands out no data for an all-0xFF page while programming, and the image
// page otherwise.
struct ErasedPageCase {
  std::string name;
  uint8_t bus_width;
  uint32_t op_code;
  int zero_byte;  // index of the one 0x00 byte of the page; -1: none
  bool skipped;
  friend void PrintTo(const ErasedPageCase& c, std::ostream* os) { *os << c.name; }
};

class ErasedPageTest : public testing::TestWithParam<ErasedPageCase> {};

TEST_P(ErasedPageTest, SkipsOnlyErasedPagesInAProgram) {
  const ErasedPageCase& c = GetParam();
  Geometry g = SmallPages(4, 2);
  g.bus_width = c.bus_width;
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * g.img_blocks, 0xFF);
  const uint32_t page_bytes = g.PageBytes();
  const uint32_t zero_at = c.zero_byte < 0 ? 0 : static_cast<uint32_t>(c.zero_byte);
  if (c.zero_byte >= 0) image[page_bytes + zero_at] = 0x00;  // block 0, page 1
  BenchSetup setup = SetupFor(139, g);
  setup.image = image;
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Initialize());
  sim::trace::Clear();

  uint8_t* data[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SET;
  ImagePageInfo window{};
  window.beg_data_p = image.data();
  window.end_data_p = image.data() + image.size() - 1;
  const sim::OperationOutcome outcome = bench.Host().RunOperation(
      c.op_code, [&] { bench.Scheme()->PageDataGet(0, 1, mode, data, window); });
  ASSERT_FALSE(outcome.failed) << outcome.abort->Text();
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(data[d], c.skipped ? nullptr : image.data() + page_bytes) << d;
  EXPECT_EQ(TraceLinesStartingWith("Page Skip on Blk = 0, Page = 1").size(), c.skipped ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ErasedPageTest,
    testing::Values(ErasedPageCase{"x16_erased_program", 16, sim::kHostOpProgram, -1, true},
                    ErasedPageCase{"x16_erased_verify", 16, sim::kHostOpVerifyAfterProgram, -1, false},
                    ErasedPageCase{"x16_erased_read_walk", 16, sim::kHostOpVerifyRead, -1, false},
                    ErasedPageCase{"x16_zero_in_second_half", 16, sim::kHostOpProgram, 15, false},
                    ErasedPageCase{"x16_zero_in_last_spare_byte", 16, sim::kHostOpProgram, 19, false},
                    ErasedPageCase{"x8_erased_program", 8, sim::kHostOpProgram, -1, true},
                    ErasedPageCase{"x8_zero_in_spare", 8, sim::kHostOpProgram, 9, false}),
    CaseName());

}  // namespace
}  // namespace bbm_test::skip
