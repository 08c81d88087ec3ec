// "ADI With QiFFS System" (scheme 163): the map table over several pages and map blocks,
// each DUT's own pages against the region as the file system must find it, the map
// blocks moved by bad blocks at the region's start, the boot area's skipping and its
// checks, the 16-bit byte order, and the refusals.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "XsrTestSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/xsr/BBMgr_QiFFS_ADI.h"

namespace bbm_test {
namespace {

// Checks one scheme's map table by asking a bench where a logical block lies on each DUT and what
// its pages hold. The expected pages come from a separate model of the region, built from the chip
// size, the region size, the number of map blocks and the DUT's bad blocks, and are compared
// together with their spare bytes. Translations and page requests depend on Initialize and PowerUp
// having succeeded in that order, so the tests assert both first. Later tests cover the boot area,
// where blocks shift past bad ones instead of being replaced, and the setups that Initialize
// refuses.
constexpr uint32_t kId = 163;
// The printed DUT number counts down from four: bad blocks given at index 0 are reported for DUT4,
// just as scheme 172 reports index 1 as DUT3.
constexpr const char* kBootLine =
    "There are too many bad blocks in boot partition on the device need:3 blocks of padding on DUT4 \n";

// 1024 blocks of 4 pages of 512 + 16 bytes on an 8-bit bus, two map blocks, one block of
// boot code; more overrides the settings.
BenchSetup AdiQiffsSetup(std::array<std::vector<uint32_t>, 4> bad, uint32_t max_bad,
                         const std::map<std::string, uint32_t>& more = {}) {
  BenchSetup s;
  s.scheme_id = kId;
  s.geometry = GbbmSmall();
  s.geometry.dev_blocks = s.geometry.img_blocks = 1024;
  s.geometry.pages_per_block = 4;
  s.geometry.max_bad_blocks = max_bad;
  // Version 0 yields two map blocks, so max_bad = 20 makes a region of 22 blocks that starts at
  // 1024 - 22 = 1002.
  s.settings = {{"QiFFS Version", 0}, {"BootCode SizeBlock", 1}};
  // Applied after the defaults, so that a test's value replaces the default of the same name.
  for (const auto& [name, value] : more) s.settings[name] = value;
  s.bad = std::move(bad);
  return s;
}

// The downcast is not checked at run time; the bench must have been set up with kId.
BBMgr_ADI_QiFFS& Scheme(SchemeBench& bench) { return static_cast<BBMgr_ADI_QiFFS&>(*bench.Scheme()); }
// Slots follow a 12-byte header, four bytes each, low byte first. The index counts within the
// page, not the region: with 120 slots to a page, region slot 201 is index 81 of page 1, at byte
// 336.
uint32_t Slot(const uint8_t* page, uint32_t i) { return LoadLE32(page + 12 + 4 * i); }
std::vector<uint8_t> Page(const uint8_t* p, const Geometry& g) { return Bytes(p, 0, g.PageBytes()); }

TEST(AdiQiffs, RegionNeedingTwoMapPages) {
  // Z = 202 blocks from R = 822: two pages per map block.
  SchemeBench bench(AdiQiffsSetup({{{100, 1023}, {}, {}, {}}}, 200));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  const Geometry& g = bench.Setup().geometry;
  EXPECT_EQ(Scheme(bench).m_ResStartBlk, 822u);
  // The two map blocks, 822 and 823, are programmed as the end of the image; the 200 blocks above
  // them stay out of the count.
  EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), 824u);
  // Replacements come from the top of the chip. Block 1023 is itself bad on DUT 0, so block 100
  // goes to 1022.
  EXPECT_EQ(Translate(bench, 100), (std::array<uint32_t, 4>{1022, 100, 100, 100}));
  EXPECT_EQ(Translate(bench, 823), (std::array<uint32_t, 4>{823, 823, 823, 823}));
  // The model takes the chip's blocks, the region's blocks including the map blocks (200 + 2), the
  // map blocks, and this DUT's bad blocks.
  const QiffsRegionRef ref0 = QiffsRegionOf(1024, 202, 2, {100, 1023});
  const QiffsRegionRef ref1 = QiffsRegionOf(1024, 202, 2, {});
  for (uint32_t copy = 0; copy < 2; ++copy)
    for (uint32_t p = 0; p < 2; ++p) {
      const PageAnswer a = PageGet(bench, 822 + copy, p);
      ASSERT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
      EXPECT_NE(a.data[0], a.data[1]);
      // The word at byte 4 numbers the pages across the copies, so copy 1 has 2 and 3. The word at
      // byte 8 starts again at 0 in each copy, since it gives the page's place in the table.
      EXPECT_EQ(Le32(a.For(0), 4), p + 2 * copy);
      EXPECT_EQ(Le32(a.For(0), 8), p);
      EXPECT_EQ(Page(a.For(0), g), QiffsMapPageRef(ref0, copy, p, 2, g.PageBytes(), 512)) << copy << " " << p;
      EXPECT_EQ(Page(a.For(1), g), QiffsMapPageRef(ref1, copy, p, 2, g.PageBytes(), 512)) << copy << " " << p;
    }
  // Page 1 holds slots 120 to 201 and 38 slots past the region: DUT 0's block 1023 bad,
  // block 1022 holding block 100; the spare carries the page's code.
  const PageAnswer second = PageGet(bench, 822, 1);
  const uint8_t* p0 = second.For(0);
  // Index 80 is region slot 200, which is block 822 + 200 = 1022, and holds the replaced block 100
  // (0x64). The next slot is block 1023 with the mark for a bad block.
  EXPECT_EQ(Bytes(p0, 12 + 4 * 80, 8), (std::vector<uint8_t>{0x64, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0x00}));
  // The same slot on DUT 1, where block 1023 is good and unused. A free slot has a zero top byte,
  // which tells it from the 0xFFFFFFFF past the region.
  EXPECT_EQ(Slot(second.For(1), 81), 0x00FFFFFFu);
  for (uint32_t i = 82; i < 120; ++i) EXPECT_EQ(Slot(p0, i), 0xFFFFFFFFu) << i;
  const std::array<uint8_t, 3> code = RefAdiCode3(p0);
  // The code takes spare bytes 8 to 10 and the zero is byte 14; the other spare bytes stay erased.
  EXPECT_EQ(Bytes(p0, 512, 16), Cat(Cat(Ff(8), {code[0], code[1], code[2]}), {0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
  // Past the table, a map block's pages are blank for every DUT.
  for (uint32_t p : {2u, 3u}) {
    const PageAnswer blank = PageGet(bench, 823, p);
    EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(Page(blank.For(0), g), Ff(g.PageBytes()));
  }
}

TEST(AdiQiffs, QiffsVersionGivesTheMapBlocks) {
  struct Case {
    uint32_t version, maps;
  };
  for (const Case c : {Case{0, 2}, Case{1, 1}, Case{3, 3}}) {
    SchemeBench bench(AdiQiffsSetup({}, 20, {{"QiFFS Version", c.version}}));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    // The map blocks sit directly below the 20 blocks of the budget, so more of them move the
    // start down while the end stays at 1004: version 0 starts at 1002, version 1 at 1003 and
    // version 3 at 1001.
    const uint32_t start = 1024 - 20 - c.maps;
    EXPECT_EQ(Scheme(bench).m_ResStartBlk, start) << c.version;
    EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), start + c.maps) << c.version;
    EXPECT_TRUE(bench.Host().Selected(0, start + c.maps - 1) && bench.Host().Selected(1, start + c.maps - 1));
    const uint32_t last = start + c.maps - 1;
    EXPECT_EQ(Translate(bench, last)[2], last);
    const uint8_t* page = PageGet(bench, last, 0).For(2);
    // The table fits one page here, so the running page number equals the copy number.
    EXPECT_EQ(Le32(page, 4), c.maps - 1) << c.version;
    // The map blocks have slots of their own at the region's start, marked as in use by the map.
    for (uint32_t i = 0; i < c.maps; ++i) EXPECT_EQ(Slot(page, i), 0x00FFFFFCu) << c.version << " " << i;
    for (uint32_t i = c.maps; i < 20 + c.maps; ++i) EXPECT_EQ(Slot(page, i), 0x00FFFFFFu) << c.version << " " << i;
    EXPECT_EQ(Slot(page, 20 + c.maps), 0xFFFFFFFFu);
    // A map copy past the last.
    ImagePageInfo info{};
    BadBlockMgr::DATA_MODE_E mode;
    uint8_t* data[4];
    // Block last + 1 is 1004, whose copy number equals the number of map blocks, one past the
    // valid range. Running the call as a host operation turns the abort into an outcome the test
    // can read.
    const sim::OperationOutcome past = bench.Host().RunOperation(
        sim::kHostOpProgram, [&] { bench.Scheme()->PageDataGet(last + 1, 0, mode, data, info); });
    ASSERT_TRUE(past.failed);
    EXPECT_EQ(past.abort->code, ERR_ASSERT);
    EXPECT_EQ(past.abort->message, "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
  }
}

TEST(AdiQiffs, BadBlocksAtTheRegionStartMoveTheMapBlocks) {
  // R = 1002. DUT 3: a bad block of the region above the map blocks is marked bad and
  // takes no replacement of its own.
  SchemeBench bench(AdiQiffsSetup({{{1002}, {1003}, {1003, 1004}, {50, 1010}}}, 20));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(Translate(bench, 1002), (std::array<uint32_t, 4>{1003, 1002, 1002, 1002}));
  // The second map block is the next good one after the first: DUT 1 passes over 1003, DUT 2 over
  // both 1003 and 1004.
  EXPECT_EQ(Translate(bench, 1003), (std::array<uint32_t, 4>{1004, 1004, 1005, 1003}));
  EXPECT_EQ(Translate(bench, 50)[3], 1023u);
  const PageAnswer a = PageGet(bench, 1002, 0);
  // One row per DUT for blocks 1002 to 1005: F9 marks a bad block, FC a map block, FF a free one.
  const std::vector<uint32_t> want[4] = {
      {0xFFFFF9, 0xFFFFFC, 0xFFFFFC, 0xFFFFFF},
      {0xFFFFFC, 0xFFFFF9, 0xFFFFFC, 0xFFFFFF},
      {0xFFFFFC, 0xFFFFF9, 0xFFFFF9, 0xFFFFFC},
      {0xFFFFFC, 0xFFFFFC, 0xFFFFFF, 0xFFFFFF},
  };
  for (uint32_t d = 0; d < 4; ++d)
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Slot(a.For(d), i), want[d][i]) << "DUT" << d << " slot " << i;
  EXPECT_EQ(Slot(a.For(3), 8), 0xFFFFF9u);
  // Slot 21 is block 1023, the first replacement handed out, and names the block it stands for.
  EXPECT_EQ(Slot(a.For(3), 21), 50u);
  // Block 1022 is still free, which shows that bad block 1010 used up no replacement.
  EXPECT_EQ(Slot(a.For(3), 20), 0xFFFFFFu);
}

TEST(AdiQiffs, AShorterImageEndsWithTheMapBlocks) {
  // I = 900: the map blocks follow the image area (logical 878 and 879) in the selection,
  // the translation and the pages; on the chip they are the region's lowest good blocks.
  BenchSetup s = AdiQiffsSetup({{{}, {1002}, {}, {}}}, 20);
  // Shortening the image leaves the chip at 1024 blocks. The physical region still starts at 1002,
  // while the logical map blocks move to 900 - 22 = 878.
  s.geometry.img_blocks = 900;
  SchemeBench bench(s);
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), 880u);
  EXPECT_EQ(Translate(bench, 877), (std::array<uint32_t, 4>{877, 877, 877, 877}));
  EXPECT_EQ(Translate(bench, 878), (std::array<uint32_t, 4>{1002, 1003, 1002, 1002}));
  EXPECT_EQ(Translate(bench, 879), (std::array<uint32_t, 4>{1003, 1004, 1003, 1003}));
  EXPECT_TRUE(bench.Host().Selected(1, 878) && bench.Host().Selected(1, 879));
  const PageAnswer second = PageGet(bench, 879, 0);
  ASSERT_EQ(second.mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(Le32(second.For(0), 4), 1u);
  // Slots follow physical blocks even with a short image: slot 0 is block 1002, bad on DUT 1, and
  // not logical block 878.
  EXPECT_EQ(Slot(second.For(1), 0), 0xFFFFF9u);
}

TEST(AdiQiffs, BootAreaSkipsItsBadBlocks) {
  // Unlike scheme 172, a bad block 0 (the host going on past its report) is skipped too.
  SchemeBench bench(AdiQiffsSetup({{{2, 3}, {0}, {}, {}}}, 20, {{"BootCode SizeBlock", 5}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  // With 2 and 3 bad, logical block 2 lands on 4 and the later ones keep that shift of two.
  const uint32_t want[5] = {0, 1, 4, 5, 6};
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(Translate(bench, b)[0], want[b]) << b;
  EXPECT_EQ(Translate(bench, 0)[1], 1u);
  // Block 8 is the first past the boot area, so the shift must not carry over to it.
  EXPECT_EQ(Translate(bench, 8), (std::array<uint32_t, 4>{8, 8, 8, 8}));
  EXPECT_TRUE(bench.Host().Selected(1, 4));
  // Five blocks of code take logical blocks 0 to 4; the rest of the boot area is left out of the
  // selection.
  EXPECT_FALSE(bench.Host().Selected(1, 5));
  EXPECT_FALSE(bench.Host().Selected(1, 7));
}

TEST(AdiQiffs, TooManyBadBlocksInTheBootAreaFailTheSocket) {
  struct Case {
    std::vector<uint32_t> bad;
    uint32_t boot_lines;
    uint32_t reports;
  };
  // Block 0 counts among the boot area's bad blocks, since the boot code skips it.
  const Case cases[] = {{{1, 2, 3}, 0, 0}, {{1, 2, 3, 4}, 1, 1}, {{0, 1, 2, 3}, 1, 2}, {{3, 9, 10, 11}, 0, 0}};
  for (const Case& c : cases) {
    SchemeBench bench(AdiQiffsSetup({{c.bad, {}, {}, {}}}, 20, {{"BootCode SizeBlock", 5}}));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    // An area of eight blocks with five of code can lose three. Four bad ones give the line; in
    // the last case 9 to 11 lie outside the area and do not count.
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), kBootLine), c.boot_lines) << c.bad[0];
    // A bad block 0 brings a report of its own, hence two reports for blocks 0 to 3 but a single
    // boot line.
    EXPECT_EQ(bench.Host().FailReports().size(), c.reports) << c.bad[0];
  }
  BenchSetup stops = AdiQiffsSetup({{{1, 2, 3, 4}, {}, {}, {}}}, 20, {{"BootCode SizeBlock", 5}});
  stops.report_policy = sim::ReportPolicy::kStop;
  SchemeBench bench(stops);
  ASSERT_TRUE(bench.Initialize());
  bench.PowerUp();
  EXPECT_TRUE(bench.PowerUpRefused());
}

TEST(AdiQiffs, MapPagesOnA16BitBusFollowTheImageByteOrder) {
  for (const bool high_first : {false, true}) {
    BenchSetup s;
    s.scheme_id = kId;
    s.geometry = Gbbm2K16();
    s.settings = {{"QiFFS Version", 0}, {"BootCode SizeBlock", 1}};
    s.configure_host = [high_first](sim::HostConfig& c) { c.image_words_high_byte_first = high_first; };
    SchemeBench bench(s);
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    const Geometry& g = bench.Setup().geometry;
    const uint8_t* page = PageGet(bench, 64 - 13 - 2, 0).For(0);
    std::vector<uint8_t> want = QiffsMapPageRef(QiffsRegionOf(64, 15, 2, {}), 0, 0, 1, g.PageBytes(), 2048);
    // The model gives the bytes in 8-bit order, which matches an image with the high byte first.
    // For the other order both bytes of each word swap, spare included.
    if (!high_first)
      for (size_t i = 0; i < want.size(); i += 2) std::swap(want[i], want[i + 1]);
    EXPECT_EQ(Page(page, g), want) << high_first;
    EXPECT_EQ(Bytes(page, 0, 4), high_first ? (std::vector<uint8_t>{0x0E, 0xC7, 0xB3, 0x5D})
                                            : (std::vector<uint8_t>{0xC7, 0x0E, 0x5D, 0xB3}));
  }
}

TEST(AdiQiffs, SecondInitializeWithMoreMapBlocks) {
  SchemeBench bench(AdiQiffsSetup({{{40}, {}, {}, {}}}, 20));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  bench.Host().SettingSet("QiFFS Version", 5);
  // Calls the existing scheme object again, so anything kept from the first run with two map
  // blocks would show up below.
  ASSERT_FALSE(bench.Host().RunOperation(sim::kHostOpNone, [&] { bench.Scheme()->Initialize(); }).failed);
  ASSERT_TRUE(bench.PowerUp());
  const Geometry& g = bench.Setup().geometry;
  // Five map blocks make a region of 25 from 999, so block 1003 is now copy 4 instead of copy 1.
  EXPECT_EQ(Translate(bench, 1003), (std::array<uint32_t, 4>{1003, 1003, 1003, 1003}));
  EXPECT_EQ(Page(PageGet(bench, 1003, 0).For(0), g),
            QiffsMapPageRef(QiffsRegionOf(1024, 25, 5, {40}), 4, 0, 1, g.PageBytes(), 512));
}

TEST(AdiQiffs, RefusalsNameTheirCause) {
  struct Case {
    const char* what;
    std::function<void(Geometry&)> geometry;
    std::map<std::string, uint32_t> settings;
    uint32_t code;
    const char* message;
  };
  const std::map<std::string, uint32_t> fine{{"QiFFS Version", 0}, {"BootCode SizeBlock", 8}};
  auto with = [&](const char* name, std::optional<uint32_t> value) {
    std::map<std::string, uint32_t> s = fine;
    // An empty value removes the setting, which is how a missing parameter is produced; the shared
    // defaults stay unchanged because s is a copy.
    if (value) s[name] = *value; else s.erase(name);
    return s;
  };
  const Case cases[] = {
      {"version missing", {}, with("QiFFS Version", std::nullopt), ERR_RUNTIME, "Missing parameter: QiFFS Version"},
      {"boot size missing", {}, with("BootCode SizeBlock", std::nullopt), ERR_RUNTIME,
       "Missing parameter: BootCode SizeBlock"},
      {"image past the chip", [](Geometry& g) { g.img_blocks = 65; }, fine, ERR_RUNTIME,
       "Image blks exceed device blks"},
      {"region past the chip", {}, with("QiFFS Version", 52), ERR_RUNTIME, "RBA area exceeds device size."},
      {"boot code past the boot area", {}, with("BootCode SizeBlock", 9), ERR_RUNTIME,
       "bootloader block size overlaps with XSR area"},
      {"image inside boot area and region", [](Geometry& g) { g.img_blocks = 22; }, fine, ERR_RUNTIME,
       "Image blks do not cover RBA area"},
      {"main area under 512 bytes", [](Geometry& g) { g.main_words = 256; }, fine, ERR_CONFIG,
       "Page too small for the QiFFS map page"},
      {"spare under 16 bytes", [](Geometry& g) { g.spare_words = 8; }, fine, ERR_CONFIG,
       "Page too small for the QiFFS map page"},
      {"map table past its block",
       [](Geometry& g) { g.dev_blocks = g.img_blocks = 1024, g.max_bad_blocks = 200, g.pages_per_block = 1; }, fine,
       ERR_RUNTIME, "Map table exceeds map block"},
      {"region up to the boot area", {}, with("QiFFS Version", 44), ERR_RUNTIME, "Image blks do not cover RBA area"},
      {"clean, 43 map blocks", {}, with("QiFFS Version", 43), 0, nullptr},
  };
  for (const Case& c : cases) {
    Geometry g = GbbmSmall();
    // Cases without a geometry change hold an empty function, and calling that would throw.
    if (c.geometry) c.geometry(g);
    const InitAttempt attempt = InitializeOnce(kId, g, c.settings);
    // A null message marks the accepted case. With 43 map blocks and a budget of 13 the region
    // starts at 64 - 56 = 8, right behind the boot area; 44 would reach into it.
    if (!c.message) {
      EXPECT_EQ(attempt.step, "") << c.what;
      continue;
    }
    EXPECT_EQ(attempt.step, "Initialize") << c.what;
    // Must stop the test here, since the next lines dereference the abort.
    ASSERT_TRUE(attempt.abort) << c.what;
    EXPECT_EQ(attempt.abort->code, c.code) << c.what;
    EXPECT_EQ(attempt.abort->message, c.message) << c.what;
  }
}

}  // namespace
}  // namespace bbm_test
