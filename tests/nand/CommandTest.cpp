// The chip's side of the command sequences: bus values, content, status and events.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ChipDriver.h"

namespace nand_test {
namespace {

using sim::nand::Preset;
using sim::nand::TestDeviceX8;

// A recognisable page: x16 main word i = 0xA000 | i, spare word i = 0x5500 | i;
// x8 main byte i = i & 0xFF, spare byte i = 0xE0 | i.
std::vector<uint16_t> Pattern(const ChipConfig& c) {
  // Main and spare carry different high bits, so a value read back tells both its area and its
  // index: x16 column 1022 gives 0xA3FE, and two words later the first spare word gives 0x5500.
  // The x8 main byte repeats after 256 columns, so columns 200 and 456 both hold 0xC8.
  const auto& g = c.geometry;
  std::vector<uint16_t> w(g.main_words + g.spare_words);
  for (uint32_t i = 0; i < w.size(); ++i) {
    const uint32_t s = i - g.main_words;
    if (g.bus_width == 16) {
      w[i] = static_cast<uint16_t>(i < g.main_words ? 0xA000 | i : 0x5500 | s);
    } else {
      w[i] = static_cast<uint16_t>(i < g.main_words ? i & 0xFF : 0xE0 | s);
    }
  }
  return w;
}

// Expected state of one page after the script, taken through PeekPage and not over the bus. On x8
// the words are therefore plain bytes such as 0xF0, while the same byte read by a script is
// 0xFFF0.
struct Content {
  uint32_t block, page;
  uint32_t first;                // words from here on
  // Programming only clears bits: 0xF0F0 followed by 0xFF00 in the same cell leaves 0xF000. The
  // 0x0FF0 beside it stays, because the second program of that case sends a single word.
  std::vector<uint16_t> words;
  // "As before" is the pattern on the seeded page and all ones elsewhere. The erase stopped by WP#
  // names word 0 alone and relies on false here to compare the rest with the pattern.
  bool rest_erased = false;      // every other word all ones, else as before
};

struct Case {
  const char* name;
  bool small_x8;  // the x8 one-cycle small-page chip, else this build's preset
  // Blank-separated steps, run in order: C, A and D write a command, an address or data in hex, @
  // takes block.page.column, # a block, R reads, W waits for ready and *n repeats. "C00 @3.5.512
  // C30 W R*2" reads words 512 and 513, which are 0xA200 and 0xA201.
  const char* script;
  // Every value R returns, status included, in script order. Status 0x80 is busy, 0xE0 ready, 0xE1
  // ready with FAIL, and 0x61 FAIL with WP# still low.
  std::vector<uint16_t> reads;
  // One code per logged entry, not per occurrence: two reads beyond column 1055 still give one
  // kReadPastPageEnd. An empty list demands that nothing was logged.
  std::vector<EventCode> events;  // in order
  std::optional<Content> content;
};

// The pattern sits at block 3 page 5 (preset) or block 2 page 3 (x8).
const Case kCommandCases[] = {
    {"id x16, wraps", false, "C90 A00 R*5", {0x2C, 0xB1, 0x2C, 0xB1, 0x2C}, {}, {}},
    {"id x8, wraps, D15-D8 undriven", true, "C90 A00 R*3", {0xFF2C, 0xFFDA, 0xFF2C}, {}, {}},
    {"read column 0", false, "C00 @3.5.0 C30 W R*3", {0xA000, 0xA001, 0xA002}, {}, {}},
    {"read mid-page", false, "C00 @3.5.512 C30 W R*2", {0xA200, 0xA201}, {}, {}},
    {"read on into the spare", false, "C00 @3.5.1022 C30 W R*4", {0xA3FE, 0xA3FF, 0x5500, 0x5501}, {}, {}},
    {"read past the page end", false, "C00 @3.5.1054 C30 W R*4", {0x551E, 0x551F, 0xFFFF, 0xFFFF},
     {EventCode::kReadPastPageEnd}, {}},
    {"read an erased page", false, "C00 @4.0.0 C30 W R*2", {0xFFFF, 0xFFFF}, {}, {}},
    {"status while busy, after, resume", false, "C00 @3.5.0 C30 C70 R W R C00 R*2", {0x80, 0xE0, 0xA000, 0xA001}, {}, {}},
    {"resume mid-page after status", false, "C00 @3.5.0 C30 W R*2 C70 R R C00 R", {0xA000, 0xA001, 0xE0, 0xE0, 0xA002},
     {}, {}},
    {"program ANDs the cells", false, "C80 @7.0.0 DF0F0 D0FF0 C10 C70 R W R C80 @7.0.0 DFF00 C10 W C70 R",
     {0x80, 0xE0, 0xE0}, {EventCode::kReprogram}, Content{7, 0, 0, {0xF000, 0x0FF0}, true}},
    {"program from a column", false, "C80 @7.1.1024 D1234 C10 W", {}, {}, Content{7, 1, 1024, {0x1234}, true}},
    {"erase", false, "C60 #3 CD0 C70 R W R", {0x80, 0xE0}, {}, Content{3, 5, 0, {0xFFFF}, true}},
    {"program with WP# low", false, "WPL C80 @7.0.0 D0000 C10 C70 R", {0x61}, {}, Content{7, 0, 0, {0xFFFF}, true}},
    {"erase with WP# low", false, "WPL C60 #3 CD0 C70 R", {0x61}, {}, Content{3, 5, 0, {0xA000}, false}},
    {"FAIL stays until RESET", false, "WPL C80 @7.0.0 D0 C10 WPH C70 R C00 @3.5.0 C30 W C70 R CFF W C70 R",
     {0xE1, 0xE1, 0xE0}, {}, {}},
    {"FAIL stays until the next program", false, "WPL C80 @7.0.0 D0 C10 WPH C70 R C80 @7.0.0 D0 C10 W C70 R",
     {0xE1, 0xE0}, {}, Content{7, 0, 0, {0x0000}, false}},
    {"x8 one-cycle read: busy after the address", true, "C00 @2.3.0 C70 R W R C00 R*2", {0xFF80, 0xFFE0, 0xFF00, 0xFF01},
     {}, {}},
    {"x8 read mid-page", true, "C00 @2.3.200 W R*2", {0xFFC8, 0xFFC9}, {}, {}},
    {"x8 0x50 counts from the spare", true, "C50 @2.3.4 W R*2", {0xFFE4, 0xFFE5}, {}, {}},
    {"x8 0x50 alone resumes", true, "C50 @2.3.2 W R C70 R C50 R", {0xFFE2, 0xFFE0, 0xFFE3}, {}, {}},
    {"x8 program takes D7-D0 only", true, "C80 @9.0.0 DABF0 D0F C10 W C70 R", {0xFFE0}, {},
     Content{9, 0, 0, {0xF0, 0x0F, 0xFF}, true}},
    {"x8 erase", true, "C60 #2 CD0 W C70 R", {0xFFE0}, {}, Content{2, 3, 0, {0xFF}, true}},
    {"x8 program with WP# low", true, "WPL C80 @9.0.0 D00 C10 C70 R", {0xFF61}, {}, Content{9, 0, 0, {0xFF}, true}},
};

class CommandTest : public ChipTest, public testing::WithParamInterface<Case> {};

TEST_P(CommandTest, BusValuesContentAndEvents) {
  const Case& c = GetParam();
  const ChipConfig config = c.small_x8 ? TestDeviceX8(512) : Preset(0x2C);
  Chip chip(config);
  const uint32_t pattern_block = c.small_x8 ? 2 : 3, pattern_page = c.small_x8 ? 3 : 5;
  chip.PokePage(pattern_block, pattern_page, Pattern(config));
  PowerUp(chip);
  ChipDriver drive(chip);

  EXPECT_EQ(drive.Run(c.script), c.reads);
  std::vector<EventCode> events;
  for (const auto& e : chip.events()) events.push_back(e.code);
  EXPECT_EQ(events, c.events) << Events(chip);
  if (c.content) {
    const std::vector<uint16_t> page = chip.PeekPage(c.content->block, c.content->page);
    // Only the seeded page held anything before the script, so the earlier state can be rebuilt:
    // the pattern there, otherwise the erased value, 0xFF for an x8 byte and 0xFFFF for an x16
    // word.
    const std::vector<uint16_t> before = c.content->block == pattern_block && c.content->page == pattern_page
                                             ? Pattern(config)
                                             : std::vector<uint16_t>(page.size(), config.geometry.bus_width == 8 ? 0xFF : 0xFFFF);
    for (uint32_t i = 0; i < page.size(); ++i) {
      const Content& want_c = *c.content;
      const bool given = i >= want_c.first && i - want_c.first < want_c.words.size();
      const uint16_t want = given                ? want_c.words[i - want_c.first]
                            : want_c.rest_erased ? (config.geometry.bus_width == 8 ? 0xFF : 0xFFFF)
                                                 : before[i];
      // Stops at the first wrong word, or a page that is wrong throughout would report each of its
      // words. The index prints in decimal, both values in hex.
      if (page[i] != want) {
        ADD_FAILURE() << "word " << i << " is " << std::hex << page[i] << ", not " << want;
        break;
      }
    }
  }
}

// GoogleTest takes only letters, digits and underscores in a parameter name and wants each name
// unique in the suite. The case names hold spaces, commas and '#', so they go through TestName
// first.
INSTANTIATE_TEST_SUITE_P(Sequences, CommandTest, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<Case>& i) { return TestName(i.param.name); });

// What the engine's own sequences do outside the datasheet is remarked, never refused;
// what lies outside the protocol is one violation, and the chip serves the next sequence.
struct EventCase {
  const char* name;
  const char* script;
  std::vector<uint16_t> reads;
  EventCode code;
  // Occurrences gathered in that single entry. From column 1055, the last of 1056 words, R*4 gets
  // one word and then reads three times beyond the end, so 3; 1058 data words overrun the same
  // page by 2.
  uint64_t count;
};

// Some scripts check a second thing on the way. With CE# high, C90 A01 must go unseen, or a
// kReadIdAddress entry would join the expected one and the READ could not finish with 0xA000. In
// the RESET case T1000 passes time inside the program's busy period, so 0xFF meets a busy chip;
// the 0x0000 read afterwards shows the cells were programmed all the same.
const EventCase kEventCases[] = {
    {"CE# high after the command", "C00 H L @3.5.0 C30 W R", {0xA000}, EventCode::kCeHighMidSequence, 1},
    {"CE# high before the confirm, cycles ignored", "C00 @3.5.0 H C90 A01 L C30 W R", {0xA000},
     EventCode::kCeHighMidSequence, 1},
    {"READ left without its 0x30, then status and 0x00", "C00 @0.0.0 C70 R C00 H L", {0xE0},
     EventCode::kReadWithoutConfirm, 1},
    {"0x00 alone after a reset, nothing loaded", "CFF W C00 R R", {0xFFFF, 0xFFFF},
     EventCode::kReadNothingLoaded, 2},
    {"0x30 alone after 0x00", "C00 @3.5.0 C30 W C00 C30 R", {0xA000}, EventCode::kLoneReadConfirm, 1},
    {"RESET during a program: busy tRST, the program stands", "C80 @7.0.0 D0000 C10 T1000 CFF C70 R W R C00 @7.0.0 C30 W R",
     {0x80, 0xE0, 0x0000}, EventCode::kResetWhileBusy, 1},
    {"READ ID address other than 0x00", "C90 A01 R", {0x2C}, EventCode::kReadIdAddress, 1},
    {"reads past the page end", "C00 @3.5.1055 C30 W R*4", {0x551F, 0xFFFF, 0xFFFF, 0xFFFF},
     EventCode::kReadPastPageEnd, 3},
    {"command to a busy chip", "C00 @3.5.0 C30 C90 W R", {0xA000}, EventCode::kCommandWhileBusy, 1},
    {"data read before ready", "C00 @3.5.0 C30 R*3 W R", {0xFFFF, 0xFFFF, 0xFFFF, 0xA000}, EventCode::kReadBeforeReady, 3},
    {"too few address cycles", "C00 A00 A00 A05 C30", {}, EventCode::kAddressCycles, 1},
    {"too many address cycles", "C60 #4 A00 CD0 W", {}, EventCode::kAddressCycles, 1},
    {"data before the address is complete", "C80 A00 A00 D1234", {}, EventCode::kAddressCycles, 1},
    {"data outside a program", "D1234 D5678", {}, EventCode::kDataOutsideProgram, 2},
    {"program data past the page end", "C80 @7.0.0 D0000*1058 C10 W", {}, EventCode::kProgramPastPageEnd, 2},
    {"unknown command", "CEE", {}, EventCode::kUnknownCommand, 1},
    {"0x50 on a two-cycle chip", "C50", {}, EventCode::kUnknownCommand, 1},
    {"read with nothing to output", "CFF W R", {0xFFFF}, EventCode::kReadOutsideOutput, 1},
    {"program left without its confirm", "C80 @7.0.0 D0000 C70", {}, EventCode::kSequenceAbandoned, 1},
};

class EventTest : public ChipTest, public testing::WithParamInterface<EventCase> {};

TEST_P(EventTest, LoggedOnceAndTheChipRecovers) {
  const EventCase& c = GetParam();
  const ChipConfig config = Preset(0x2C);
  Chip chip(config);
  chip.PokePage(3, 5, Pattern(config));
  PowerUp(chip);
  ChipDriver drive(chip);
  // Moves the clock on first, so that the check of e.time below can tell an entry stamped with the
  // simulated time from one left at zero.
  sim::clock::Advance(5000);

  EXPECT_EQ(drive.Run(c.script), c.reads);
  ASSERT_EQ(chip.events().size(), 1u) << Events(chip);
  const sim::nand::Event& e = chip.events()[0];
  EXPECT_EQ(e.code, c.code);
  EXPECT_EQ(e.count, c.count);
  EXPECT_EQ(e.chip, "chip");
  EXPECT_GE(e.time, 5000u);
  // Both tallies count entries, not occurrences: a case with count 3 still adds up to 1.
  // IsViolation decides which of the two holds it.
  EXPECT_EQ(chip.Violations() + chip.Remarks(), 1u);
  EXPECT_EQ(chip.Violations(), sim::nand::IsViolation(c.code) ? 1u : 0u);

  // W lets any busy time left by the script run out. READ ID and READ must then work without a
  // RESET, wherever the script stopped, and 0xA001 at column 1 shows the seeded page is intact.
  EXPECT_EQ(drive.Run("W C90 A00 R*2 C00 @3.5.1 C30 W R"), (std::vector<uint16_t>{0x2C, 0xB1, 0xA001}));
  EXPECT_EQ(chip.events().size(), 1u) << Events(chip);
}

INSTANTIATE_TEST_SUITE_P(Sequences, EventTest, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& i) { return TestName(i.param.name); });

// The expected index counts from 0: C90 is 0, A00 is 1 and the unknown 0xEE is 2, so power-up adds
// no cycle.
TEST_F(ChipTest, EventsNameTheirCycle) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  ChipDriver(chip).Run("C90 A00 CEE");
  ASSERT_EQ(chip.events().size(), 1u);
  EXPECT_EQ(chip.events()[0].cycle, 2u);
  EXPECT_EQ(chip.events()[0].value, 0xEE);
  EXPECT_EQ(chip.events()[0].die, 0u);
}

// The cycles of each style, sent byte by byte: the page they reach is programmed, read
// back at the column, and erased by the row-only form.
struct StyleCase {
  uint32_t style;
  // Sets how many row cycles are needed. At 64 pages a block, 1024 blocks make 65536 rows, which
  // two bytes can address; 4096 blocks make 262144 and need a third, 0x00 here because row 64003
  // fits in two.
  uint32_t blocks;
  // Column before row, low byte first: styles 0 and 1 send one column cycle, the others 0x12 and
  // 0x00. Row 0xFA03 then goes out as 0x03, 0xFA.
  std::vector<uint8_t> full;      // column 0x12, block 1000, page 3
  std::vector<uint8_t> row_only;  // block 1000
};

// block 1000 page 3: row 64003 = 0xFA03; page 0: 0xFA00.
const StyleCase kStyleCases[] = {
    {0, 1024, {0x12, 0x03, 0xFA}, {0x00, 0xFA}},
    {1, 4096, {0x12, 0x03, 0xFA, 0x00}, {0x00, 0xFA, 0x00}},
    {2, 1024, {0x12, 0x00, 0x03, 0xFA}, {0x00, 0xFA}},
    {3, 4096, {0x12, 0x00, 0x03, 0xFA, 0x00}, {0x00, 0xFA, 0x00}},
    {4, 1024, {0x12, 0x00, 0x03, 0xFA}, {0x00, 0xFA}},
    {5, 4096, {0x12, 0x00, 0x03, 0xFA, 0x00}, {0x00, 0xFA, 0x00}},
    {6, 4096, {0x12, 0x00, 0x03, 0xFA, 0x00}, {0x00, 0xFA, 0x00}},
    {7, 4096, {0x12, 0x00, 0x03, 0xFA, 0x00}, {0x00, 0xFA, 0x00}},
};

TEST_F(ChipTest, AddressCyclesOfEveryStyle) {
  for (const StyleCase& s : kStyleCases) {
    SCOPED_TRACE("style " + std::to_string(s.style));
    ChipConfig config = Preset(0x2C);
    config.geometry.ale_style = s.style;
    config.geometry.blocks = s.blocks;
    // The dies must cover the geometry's blocks exactly, or the constructor refuses the
    // configuration.
    config.dies[0].last_block = s.blocks - 1;
    Chip chip(config);
    PowerUp(chip);
    auto address = [&](const std::vector<uint8_t>& cycles) {
      for (uint8_t v : cycles) chip.Write(false, true, v);
    };
    chip.Write(true, false, 0x80);
    address(s.full);
    chip.Write(false, false, 0x0BAD);
    chip.Write(true, false, 0x10);
    ChipDriver(chip).WaitReady();
    const std::vector<uint16_t> page = chip.PeekPage(1000, 3);
    EXPECT_EQ(page[0x12], 0x0BAD);
    EXPECT_EQ(page[0x11], 0xFFFF);
    ASSERT_FALSE(chip.log().empty());

    chip.Write(true, false, 0x00);
    address(s.full);
    // Checked before the 0x30 goes out, so the last log entry is the final address cycle, which
    // must already carry the decoded block, page and column.
    EXPECT_EQ(chip.log().back().block, 1000);
    EXPECT_EQ(chip.log().back().page, 3);
    EXPECT_EQ(chip.log().back().column, 0x12);
    chip.Write(true, false, 0x30);
    ChipDriver(chip).WaitReady();
    EXPECT_EQ(chip.Read(false, false), 0x0BAD);

    chip.Write(true, false, 0x60);
    address(s.row_only);
    chip.Write(true, false, 0xD0);
    ChipDriver(chip).WaitReady();
    EXPECT_TRUE(chip.BlockErased(1000));
    EXPECT_EQ(chip.Violations(), 0u) << Events(chip);
  }
}

// Two dies of 2048 blocks each, die 1 on its own CE pin, in both row numberings.
TEST_F(ChipTest, TwoDiesInBothNumberings) {
  for (bool from_die_start : {false, true}) {
    SCOPED_TRACE(from_die_start ? "rows from the die's start" : "rows in chip blocks");
    ChipConfig config = TestDeviceX8(2048, 2);
    config.rows_from_die_start = from_die_start;
    config.dies[1].device_id = 0xDC;
    Chip chip(config);
    PowerUp(chip);
    ChipDriver drive(chip);
    // Die 1 starts at chip block 2048, so its block 5 is 2048 + 5 = 2053 in chip numbering.
    // PeekPage takes the chip number in both modes.
    const uint32_t addressed = from_die_start ? 5 : 2053;  // chip block 2053 on die 1
    const std::string block = std::to_string(addressed);

    // Maker, the die's device byte, the extra bytes, then from the first again.
    EXPECT_EQ(drive.Run("H L1 C90 A00 R*6"), (std::vector<uint16_t>{0xFF2C, 0xFFDC, 0xFF90, 0xFF95, 0xFF54, 0xFF2C}));
    drive.Run("C80 @" + block + ".1.0 D5A C10 W");
    EXPECT_EQ(chip.PeekPage(2053, 1)[0], 0x5A);
    EXPECT_EQ(chip.PeekPage(5, 1)[0], 0xFF);
    EXPECT_EQ(drive.Run("C00 @" + block + ".1.0 C30 W R"), (std::vector<uint16_t>{0xFF5A}));
    EXPECT_EQ(chip.log().back().kind, sim::nand::CycleKind::kDataOut);
    EXPECT_EQ(chip.log().back().die, 1u);
    EXPECT_EQ(chip.Violations(), 0u) << Events(chip);

    // Die 0 knows only its own blocks; in chip numbering 2053 is not one of them.
    EXPECT_EQ(drive.Run("H L0 C90 A00 R*2"), (std::vector<uint16_t>{0xFF2C, 0xFFD3}));
    drive.Run("C80 @" + block + ".1.0 D00 C10 W");
    // Die 0 gets the same row. Counted from the die's start it is its own block 5, which is
    // programmed to 0x00; in chip numbering 2053 belongs to the other die, so nothing is
    // programmed and block 5 stays 0xFF.
    EXPECT_EQ(chip.Violations(), from_die_start ? 0u : 1u) << Events(chip);
    EXPECT_EQ(chip.CountOf(EventCode::kAddressOutOfRange), from_die_start ? 0u : 1u);
    EXPECT_EQ(chip.PeekPage(5, 1)[0], from_die_start ? 0x00 : 0xFF);
    // A READ there is only a remark (a die reset reads block 0 on every die); it loads nothing.
    chip.ClearEvents();
    drive.Run("C00 @" + block + ".1.0 C30 W");
    EXPECT_EQ(chip.Violations(), 0u) << Events(chip);
    EXPECT_EQ(chip.CountOf(EventCode::kReadOutsideDie), from_die_start ? 0u : 1u);

    // With both enabled, neither answers.
    chip.ClearEvents();
    EXPECT_EQ(drive.Run("L1 C90 A00 R"), (std::vector<uint16_t>{0xFFFF}));
    // C90, A00 and R count once each. Die 0 was still low from the earlier L0 when L1 joined it;
    // the H in the next script raises both.
    EXPECT_EQ(chip.CountOf(EventCode::kTwoDiesEnabled), 3u);
    EXPECT_EQ(drive.Run("H L1 C70 R"), (std::vector<uint16_t>{0xFFE0}));
  }
}

TEST_F(ChipTest, CePinDrivesEveryDieOnIt) {
  Chip chip(TestDeviceX8(2048, 2));
  chip.SetPower(true);
  chip.SetCePin(201, false);
  EXPECT_EQ(ChipDriver(chip).Run("C90 A00 R"), (std::vector<uint16_t>{0xFF2C}));
  EXPECT_EQ(chip.log().back().die, 1u);
  chip.SetCePin(201, true);
  EXPECT_EQ(chip.Read(false, false), 0xFFFF);
}

TEST_F(ChipTest, UnpoweredOrDisabledReadsAllOnes) {
  Chip chip(Preset(0xEC));
  ChipDriver drive(chip);
  // CE# is low here, so the lack of power alone explains 0xFFFF; the next script swaps the two
  // conditions. The last one sends C90 A00 afresh because the disabled chip ignored them.
  EXPECT_EQ(drive.Run("L C90 A00 R"), (std::vector<uint16_t>{0xFFFF}));
  EXPECT_EQ(drive.Run("ON H C90 A00 R"), (std::vector<uint16_t>{0xFFFF}));
  EXPECT_EQ(drive.Run("L C90 A00 R"), (std::vector<uint16_t>{0xEC}));
  EXPECT_TRUE(chip.events().empty()) << Events(chip);
}

}  // namespace
}  // namespace nand_test
