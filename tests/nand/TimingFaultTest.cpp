// Busy times on the virtual clock, the fault model and what a test can observe.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "ChipDriver.h"
#include "bus/Cpu.h"

namespace nand_test {
namespace {

using sim::nand::MarkTrigger;
using sim::nand::Preset;
using sim::nand::TestDeviceX8;
namespace clk = sim::clock;

// Busy ends exactly at the chip's time, the default and a per-chip one.
TEST_F(ChipTest, BusyEndsExactlyAtTheChipsTime) {
  // Each script stops at the cycle that starts the operation, without a W, so the chip is still
  // busy when Run returns. The pointer to member lets one loop override a different timing for
  // each case.
  struct Timed {
    const char* script;
    clk::Nanos sim::nand::Timings::*field;
    clk::Nanos standard;
  } cases[] = {
      {"C00 @3.5.0 C30", &sim::nand::Timings::t_r, 25'000},
      {"C80 @3.5.0 D0 C10", &sim::nand::Timings::t_prog, 300'000},
      {"C60 #3 CD0", &sim::nand::Timings::t_bers, 2'000'000},
      {"CFF", &sim::nand::Timings::t_rst, 5'000},
  };
  for (const Timed& c : cases) {
    // An own time of 0 means the preset's timing stays as it is and the standard value applies;
    // 7'777 replaces just the one timing the case names.
    for (clk::Nanos own : {clk::Nanos{0}, clk::Nanos{7'777}}) {
      SCOPED_TRACE(std::string(c.script) + (own != 0 ? ", own time" : ""));
      ChipConfig config = Preset(0x2C);
      if (own != 0) config.timings.*(c.field) = own;
      const clk::Nanos busy = own != 0 ? own : c.standard;
      Chip chip(config);
      PowerUp(chip);
      ChipDriver drive(chip);
      drive.Run(c.script);
      const clk::Nanos start = clk::Now();
      // Stops one nanosecond short of the end. The status read that follows must not move the
      // clock, or the last check of the elapsed time against busy would fail.
      clk::Advance(busy - 1);
      EXPECT_FALSE(chip.Ready());
      // While busy only bit 7 is set. Once ready, bits 6 and 5 join it: 0x80 + 0x40 + 0x20 = 0xE0.
      EXPECT_EQ(drive.Run("C70 R"), (std::vector<uint16_t>{0x80}));
      clk::Advance(1);
      EXPECT_TRUE(chip.Ready());
      // No second C70 is sent: the chip is still in status mode, and the same read now shows the
      // new state.
      EXPECT_EQ(drive.Run("R"), (std::vector<uint16_t>{0xE0}));  // status is live
      // The counter holds this one operation and nothing else, so PowerUp must not have added any
      // busy time.
      EXPECT_EQ(chip.counters().busy_ns, busy);
      EXPECT_EQ(clk::Now() - start, busy);
    }
  }
}

// A test device that shows ready on another status bit leaves bit 6 at 0.
TEST_F(ChipTest, ReadyBitMoved) {
  ChipConfig config = Preset(0x2C);
  config.geometry.ready_bit = 3;
  Chip chip(config);
  PowerUp(chip);
  // The ready status is 0xA8 = 0x80 + 0x20 + 0x08. Bit 3 has taken over from bit 6, while bits 7
  // and 5 stay where they were.
  EXPECT_EQ(ChipDriver(chip).Run("C00 @0.0.0 C30 C70 R W R"), (std::vector<uint16_t>{0x80, 0xA8}));
}

// Builds a fault that writes a mark when its trigger happens for the nth time, counted from 1.
// Block and page go only into the mark; the fault's own block is not set here.
Fault Appears(MarkTrigger trigger, uint32_t block, uint32_t page, uint32_t nth = 1) {
  Fault f;
  f.kind = FaultKind::kMarkAppears;
  f.trigger = trigger;
  f.from_nth = nth;
  f.mark = sim::nand::DefaultMark(block, page);
  return f;
}

// Block 3 page 5 holds word i = i at the start. Each case: faults, the script, its
// reads, and the first words of a page afterwards.
struct FaultCase {
  // Becomes part of the test's name through TestName, so it has to differ from case to case.
  const char* name;
  std::vector<Fault> faults;
  const char* script;
  // Collects the values of all R steps in script order, status and data alike.
  std::vector<uint16_t> reads;
  // The page looked at afterwards, which need not be the one the script or the fault addresses:
  // one case puts the fault at 7.1 and inspects 7.0.
  uint32_t block, page;
  // Compared as a prefix, so a case lists just the words that matter to it.
  std::vector<uint16_t> words;
};

// Programs two words of 0 at the start of block 7 page 0, then reads the status. 0xE0 is a pass;
// bit 0 set, as in 0xE1, is a failure.
const char kProgram70[] = "C80 @7.0.0 D0000 D0000 C10 W C70 R";

// For cell faults the numbers after the kind are block, page, word and bit: flipping bit 15 of
// word 2 turns 0x0002 into 0x8002, and clearing bit 3 of a blank word gives 0xFFF7. Times limits
// how often a fault acts; with 2, three tries read 0xE1, 0xE1, 0xE0. Under lasting write
// protection the status is 0x61, with bit 7 clear. When it acts once, the first erase uses it up,
// so bit 7 is set again by the status read and the result is 0xE1.
const FaultCase kFaultCases[] = {
    {"program fail: FAIL, cells unchanged", {At(FaultKind::kProgramFail, 7, 0)}, kProgram70, {0xE1}, 7, 0, {0xFFFF}},
    {"program fail at another page", {At(FaultKind::kProgramFail, 7, 1)}, kProgram70, {0xE0}, 7, 0, {0x0000}},
    {"program fail once", {Times(At(FaultKind::kProgramFail, 7, 0), 1)},
     "C80 @7.0.0 D00FF C10 W C70 R C80 @7.0.0 D00FF C10 W C70 R", {0xE1, 0xE0}, 7, 0, {0x00FF}},
    {"program fail twice", {Times(At(FaultKind::kProgramFail, 7, 0), 2)},
     "C80 @7.0.0 D0 C10 W C70 R C80 @7.0.0 D0 C10 W C70 R C80 @7.0.0 D0 C10 W C70 R", {0xE1, 0xE1, 0xE0}, 7, 0,
     {0x0000}},
    {"erase fail: FAIL, content kept", {At(FaultKind::kEraseFail, 3)}, "C60 #3 CD0 W C70 R", {0xE1}, 3, 5, {0, 1, 2}},
    {"bit flip on read, the same every time, cells intact", {At(FaultKind::kBitFlip, 3, 5, 2, 15)},
     "C00 @3.5.0 C30 W R*3 C00 @3.5.2 C30 W R", {0, 1, 0x8002, 0x8002}, 3, 5, {0, 1, 2}},
    {"bit flip in the spare", {At(FaultKind::kBitFlip, 3, 5, 1025, 0)}, "C00 @3.5.1025 C30 W R", {0xFFFE}, 3, 5, {0}},
    {"bit flip once", {Times(At(FaultKind::kBitFlip, 3, 5, 0, 4), 1)}, "C00 @3.5.0 C30 W R C00 @3.5.0 C30 W R",
     {0x10, 0x00}, 3, 5, {0}},
    {"stuck at 0 shows after erase", {At(FaultKind::kStuckAt0, 3, 5, 1, 3)}, "C60 #3 CD0 W C00 @3.5.0 C30 W R*2",
     {0xFFFF, 0xFFF7}, 3, 5, {0xFFFF, 0xFFF7}},
    {"stuck at 1 cannot be programmed", {At(FaultKind::kStuckAt1, 7, 0, 0, 8)}, kProgram70, {0xE0}, 7, 0,
     {0x0100, 0x0000}},
    {"write protect inside the package", {Busy(FaultKind::kWriteProtect, CommandKind::kProgram)}, kProgram70, {0x61}, 7,
     0, {0xFFFF}},
    {"write protect once", {Times(Busy(FaultKind::kWriteProtect, CommandKind::kProgram), 1)},
     "C60 #3 CD0 W C70 R C60 #3 CD0 W C70 R", {0xE1, 0xE0}, 3, 5, {0xFFFF}},
    {"absent: all ones, nothing done", {Busy(FaultKind::kAbsent, CommandKind::kProgram)},
     "C90 A00 R C60 #3 CD0 C70 R", {0xFFFF, 0xFFFF}, 3, 5, {0, 1}},
};

// Runs every row of kFaultCases on the ChipTest fixture, each as a test of its own with a new
// chip.
class FaultTest : public ChipTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, Acts) {
  const FaultCase& c = GetParam();
  ChipConfig config = Preset(0x2C);
  config.faults = c.faults;
  Chip chip(config);
  // Only the first 1024 words get numbers. The rest of the page stays 0xFFFF, which is why the
  // flip of bit 0 in word 1025 reads as 0xFFFE.
  std::vector<uint16_t> words(chip.PageWords(), 0xFFFF);
  for (uint32_t i = 0; i < 1024; ++i) words[i] = static_cast<uint16_t>(i);
  // Puts the content straight into the cells before power comes on, so no program command runs
  // that a fault could act on.
  chip.PokePage(3, 5, words);
  PowerUp(chip);
  EXPECT_EQ(ChipDriver(chip).Run(c.script), c.reads);
  const std::vector<uint16_t> page = chip.PeekPage(c.block, c.page);
  EXPECT_EQ(std::vector<uint16_t>(page.begin(), page.begin() + c.words.size()), c.words);
  // A fault makes an operation fail, but the script still keeps to the chip's protocol, so no
  // violation may be recorded. Events prints what was recorded if one is.
  EXPECT_EQ(chip.Violations(), 0u) << Events(chip);
}

// gtest takes only letters, digits and underscores in a parameter name, while the case names hold
// spaces and punctuation, so they go through TestName.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& i) { return TestName(i.param.name); });

// The mark lands when the n-th program or erase of its block completes.
TEST_F(ChipTest, MarkAppearsAfterTheNthProgramOrErase) {
  ChipConfig config = Preset(0x2C);
  // The first fault marks block 7 page 1 at the second program in that block, the second marks
  // block 8 page 0 at its first erase.
  config.faults = {Appears(MarkTrigger::kNthProgram, 7, 1, 2), Appears(MarkTrigger::kNthErase, 8, 0, 1)};
  Chip chip(config);
  PowerUp(chip);
  ChipDriver drive(chip);
  // One program in each block triggers neither fault: block 7 is at one of two, and block 8 waits
  // for an erase.
  drive.Run("C80 @7.0.0 D0 C10 W C80 @8.0.0 D0 C10 W");
  // Word 1024 is the first word of the spare, right after the 1024 main words, and holds the mark.
  EXPECT_EQ(chip.PeekPage(7, 1)[1024], 0xFFFF);
  // The program goes to page 2, yet the mark lands on page 1: the count is per block, not per
  // page.
  drive.Run("C80 @7.2.0 D0 C10 W");
  EXPECT_EQ(chip.PeekPage(7, 1)[1024], 0x0000);
  EXPECT_EQ(drive.Run("C00 @7.1.1024 C30 W R"), (std::vector<uint16_t>{0x0000}));
  EXPECT_EQ(chip.PeekPage(8, 0)[1024], 0xFFFF);
  drive.Run("C60 #8 CD0 W");
  const std::vector<uint16_t> marked = chip.PeekPage(8, 0);
  // The mark is written after the erase has blanked the block, otherwise it would be erased again.
  // It changes its own word and leaves the main area at 0xFFFF.
  EXPECT_EQ(marked[0], 0xFFFF);
  EXPECT_EQ(marked[1024], 0x0000);
}

TEST_F(ChipTest, MarksAppearOnDemandAndAtTheNthPowerOn) {
  ChipConfig config = Preset(0x2C);
  // The power-on mark waits for the second time power comes on; the one on demand needs a single
  // TriggerMarks call.
  config.faults = {Appears(MarkTrigger::kOnDemand, 10, 0), Appears(MarkTrigger::kPowerOn, 11, 1, 2)};
  Chip chip(config);
  auto marked = [&](uint32_t block, uint32_t page) { return chip.PeekPage(block, page)[1024] == 0x0000; };
  // Counts as the first power-on, so block 11 stays unmarked until SetPower(true) below.
  PowerUp(chip);
  EXPECT_FALSE(marked(10, 0));
  EXPECT_FALSE(marked(11, 1));
  chip.TriggerMarks();
  EXPECT_TRUE(marked(10, 0));
  chip.SetPower(false);
  // Switching off alone places nothing; the trigger is the switch back on.
  EXPECT_FALSE(marked(11, 1));
  chip.SetPower(true);
  EXPECT_TRUE(marked(11, 1));
  EXPECT_TRUE(marked(10, 0));  // content outlives the power cycle
  // An erase takes an appeared mark away like any other content; it does not come back.
  ChipDriver(chip).Run("C60 #10 CD0 W");
  // The fault fired at the first call, and this second one must not fire it again.
  chip.TriggerMarks();
  EXPECT_FALSE(marked(10, 0));
}

TEST_F(ChipTest, RandomFlipsAreSeededAndDistinct) {
  for (uint32_t bits : {1u, 7u, 40u}) {
    SCOPED_TRACE(bits);
    // Block 3 page 5 is never written here, so it would read as all ones, and every 0 bit in the
    // result is a flip.
    Fault f = At(FaultKind::kRandomFlips, 3, 5);
    f.bits = bits;
    f.seed = 1234 + bits;
    ChipConfig config = Preset(0x2C);
    config.faults = {f};
    Chip chip(config), twin(config);
    std::vector<std::vector<uint16_t>> reads;
    // The first chip is read twice to show that the flips stay put, and the twin once to show that
    // they follow from the configuration alone.
    for (Chip* c : {&chip, &chip, &twin}) {
      PowerUp(*c);
      std::vector<uint16_t> page(c->PageWords());
      ChipDriver(*c).Run("C00 @3.5.0 C30 W");
      c->ReadBurst(page.data(), page.size());
      reads.push_back(page);
    }
    EXPECT_EQ(reads[0], reads[1]);
    EXPECT_EQ(reads[0], reads[2]);
    uint32_t flipped = 0;
    // ~w is computed as int, so the cast back to 16 bits drops the upper ones that would otherwise
    // be counted. The sum equals bits only if all positions differ, since two flips of one bit
    // would cancel out.
    for (uint16_t w : reads[0]) flipped += std::popcount(static_cast<uint16_t>(~w));
    EXPECT_EQ(flipped, bits);
  }
}

TEST_F(ChipTest, SlowTimingsMultiply) {
  ChipConfig config = Preset(0x2C);
  Fault slow = Busy(FaultKind::kSlow, CommandKind::kErase);
  slow.factor = 3;
  // Limits the fault to block 9; block 8 is the control and keeps the standard time.
  slow.block = 9;
  config.faults = {slow};
  Chip chip(config);
  PowerUp(chip);
  ChipDriver drive(chip);
  for (uint32_t block : {8u, 9u}) {
    const clk::Nanos t0 = clk::Now();
    drive.Run("C60 #" + std::to_string(block) + " CD0 W");
    // The erase takes 2'000'000 ns, times the factor 3 in block 9 makes 6'000'000 ns.
    EXPECT_NEAR(static_cast<double>(clk::Now() - t0), block == 9 ? 6e6 : 2e6, 100);
  }
}

// Stuck busy outlives RESET and ends with power; persistent it comes back, once it does not.
TEST_F(ChipTest, StuckBusyUntilPowerOff) {
  // With times 0 the fault has no limit, with 1 it acts once.
  for (uint32_t times : {0u, 1u}) {
    SCOPED_TRACE(times);
    ChipConfig config = Preset(0x2C);
    // The fault starts at the second program, so the first one below completes normally.
    config.faults = {Busy(FaultKind::kStuckBusy, CommandKind::kProgram, 2, times)};
    Chip chip(config);
    PowerUp(chip);
    ChipDriver drive(chip);
    drive.Run("C80 @7.0.0 D0 C10 W");
    EXPECT_TRUE(chip.Ready());
    drive.Run("C80 @7.1.0 D0 C10");
    // One second is far beyond the 300'000 ns of a program, so the chip is stuck and not merely
    // slow.
    clk::Advance(1'000'000'000);
    EXPECT_FALSE(chip.Ready());
    // The script lets a fixed time pass instead of using W, because the chip does not become
    // ready. Status stays 0x80 even after the reset time is long over.
    EXPECT_EQ(drive.Run("CFF T100000 C70 R"), (std::vector<uint16_t>{0x80}));
    EXPECT_EQ(chip.PeekPage(7, 1)[0], 0x0000);  // the program itself took place
    drive.Run("OFF ON");
    EXPECT_TRUE(chip.Ready());
    drive.Run("L C80 @7.2.0 D0 C10 T400000");
    // This is the third program. The unlimited fault catches it again; the single one was used up
    // by the second, and 400'000 ns are enough to finish normally.
    EXPECT_EQ(chip.Ready(), times == 1);
    EXPECT_EQ(chip.Violations(), 0u) << Events(chip);
  }
}

TEST_F(ChipTest, StuckBusyAtOneBlock) {
  ChipConfig config = Preset(0x2C);
  Fault f = Busy(FaultKind::kStuckBusy, CommandKind::kRead);
  f.block = 4;
  config.faults = {f};
  Chip chip(config);
  PowerUp(chip);
  ChipDriver drive(chip);
  // 30'000 ns exceed the 25'000 ns of a read, so a healthy block is ready by then. The same wait
  // in block 4 leaves the chip busy.
  drive.Run("C00 @3.0.0 C30 T30000");
  EXPECT_TRUE(chip.Ready());
  drive.Run("C00 @4.0.0 C30 T30000");
  EXPECT_FALSE(chip.Ready());
}

TEST_F(ChipTest, FaultsComeAndGo) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  ChipDriver drive(chip);
  // InjectFault returns an id that RemoveFault takes later. The command kind passed here does not
  // narrow this fault: the id read gets 0xFFFF too.
  const uint32_t absent = chip.InjectFault(Busy(FaultKind::kAbsent, CommandKind::kProgram));
  EXPECT_EQ(drive.Run("C90 A00 R"), (std::vector<uint16_t>{0xFFFF}));
  const uint32_t fail = chip.InjectFault(At(FaultKind::kEraseFail, 2));
  chip.RemoveFault(absent);
  // Removing one fault leaves the other active: the chip answers its id again, while the erase of
  // block 2 still fails.
  EXPECT_EQ(drive.Run("C90 A00 R C60 #2 CD0 W C70 R"), (std::vector<uint16_t>{0x2C, 0xE1}));
  chip.RemoveFault(fail);
  EXPECT_EQ(drive.Run("C60 #2 CD0 W C70 R"), (std::vector<uint16_t>{0xE0}));
  chip.InjectFault(At(FaultKind::kProgramFail, 2, 0));
  // Clears the program fault before it has acted, so the program below passes.
  chip.ClearFaults();
  EXPECT_EQ(drive.Run("C80 @2.0.0 D0 C10 W C70 R"), (std::vector<uint16_t>{0xE0}));
}

TEST_F(ChipTest, CountersByKind) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  // The second C00 has no address or C30 and only returns from status to data output, so kRead
  // stays at 1. Id, status and data reads go to separate counters: 2, 2 and 3. CEE is the command
  // counted as unknown.
  ChipDriver(chip).Run("CFF W C90 A00 R*2 C80 @1.0.0 D0*4 C10 W C70 R*2 C00 @1.0.0 C30 W C00 R*3 C60 #1 CD0 W CEE");
  const sim::nand::Counters& n = chip.counters();
  EXPECT_EQ(n.Of(CommandKind::kReset), 1u);
  EXPECT_EQ(n.Of(CommandKind::kReadId), 1u);
  EXPECT_EQ(n.Of(CommandKind::kProgram), 1u);
  EXPECT_EQ(n.Of(CommandKind::kRead), 1u);
  EXPECT_EQ(n.Of(CommandKind::kErase), 1u);
  EXPECT_EQ(n.Of(CommandKind::kStatus), 1u);
  EXPECT_EQ(n.Of(CommandKind::kUnknown), 1u);
  EXPECT_EQ(n.pages_read, 1u);
  EXPECT_EQ(n.pages_programmed, 1u);
  EXPECT_EQ(n.blocks_erased, 1u);
  EXPECT_EQ(n.words_in, 4u);
  EXPECT_EQ(n.words_out, 3u);
  EXPECT_EQ(n.status_reads, 2u);
  EXPECT_EQ(n.id_reads, 2u);
  // Reset, program, read and erase add up to 2'330'000 ns.
  EXPECT_EQ(n.busy_ns, 5'000u + 300'000u + 25'000u + 2'000'000u);
  chip.ResetCounters();
  EXPECT_EQ(chip.counters().words_in, 0u);
}

TEST_F(ChipTest, BurstsCountAsStrobes) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  ChipDriver drive(chip);
  // The input is one word longer than a page and the output two, so both bursts run past the end.
  std::vector<uint16_t> out(chip.PageWords() + 2), in(chip.PageWords() + 1);
  for (uint32_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint16_t>(i * 3);
  drive.Run("C80 @2.0.0");
  chip.WriteBurst(in.data(), in.size());
  drive.Run("C10 W C00 @2.0.0 C30 W");
  chip.ReadBurst(out.data(), out.size());
  // Leaves out the last input word, which has no place in the page. The others must arrive
  // unchanged.
  EXPECT_TRUE(std::equal(in.begin(), in.end() - 1, out.begin()));
  EXPECT_EQ(out[chip.PageWords()], 0xFFFF);
  // Words past the page end count as transferred too, and the events below count each such word
  // separately.
  EXPECT_EQ(chip.counters().words_in, in.size());
  EXPECT_EQ(chip.counters().words_out, out.size());
  EXPECT_EQ(chip.CountOf(EventCode::kProgramPastPageEnd), 1u);
  EXPECT_EQ(chip.CountOf(EventCode::kReadPastPageEnd), 2u);
  // The log holds each burst as one run.
  const auto& log = chip.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back().kind, sim::nand::CycleKind::kDataOut);
  EXPECT_EQ(log.back().count, out.size());
}

TEST_F(ChipTest, CommandLog) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  ChipDriver drive(chip);
  // Moves the clock off 0, so that the time of the first entry shows it was really recorded.
  clk::Advance(1000);
  drive.Run("C00 @3.5.7 C30 W C70 R*2 C00 R*4");
  {
    // Sends the reset with interrupts masked; its log entry must say so, and the earlier ones must
    // not.
    IrqGuard masked;
    drive.Run("CFF");
  }
  using K = sim::nand::CycleKind;
  // -1 stands for no position. Only the last of the four address cycles carries one, when the
  // address is complete. The row for block 3 page 5 is 3 * 64 + 5 = 197 = 0xC5, and column 7 fills
  // the first two cycles as 0x07, 0x00.
  struct Want {
    K kind;
    uint16_t value;
    uint32_t count;
    int64_t block, page, column;
    bool masked;
  } want[] = {
      {K::kCommand, 0x00, 1, -1, -1, -1, false}, {K::kAddress, 0x07, 1, -1, -1, -1, false},
      {K::kAddress, 0x00, 1, -1, -1, -1, false}, {K::kAddress, 0xC5, 1, -1, -1, -1, false},
      {K::kAddress, 0x00, 1, 3, 5, 7, false},    {K::kCommand, 0x30, 1, -1, -1, -1, false},
      {K::kCommand, 0x70, 1, -1, -1, -1, false}, {K::kStatusOut, 0xE0, 2, -1, -1, -1, false},
      {K::kCommand, 0x00, 1, -1, -1, -1, false}, {K::kDataOut, 0xFFFF, 4, -1, -1, -1, false},
      {K::kCommand, 0xFF, 1, -1, -1, -1, true},
  };
  // Equal reads in a row share an entry with a count, and W leaves none. ASSERT protects the
  // indexing below.
  ASSERT_EQ(chip.log().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const sim::nand::LogEntry& e = chip.log()[i];
    EXPECT_EQ(e.kind, want[i].kind);
    EXPECT_EQ(e.value, want[i].value);
    EXPECT_EQ(e.count, want[i].count);
    EXPECT_EQ(e.block, want[i].block);
    EXPECT_EQ(e.page, want[i].page);
    EXPECT_EQ(e.column, want[i].column);
    EXPECT_EQ(e.masked, want[i].masked);
  }
  EXPECT_EQ(chip.log()[0].time, 1000u);
  // Only the 25'000 ns wait for the read moved the clock; the cycles themselves took no time.
  EXPECT_EQ(chip.log().back().time, 1000u + 25'000u);

  // Lowering the limit drops the oldest entries at once, so the reset stays as the newest.
  chip.SetLogLimit(3);
  EXPECT_EQ(chip.log().size(), 3u);
  EXPECT_EQ(chip.log().back().value, 0xFF);
  // A limit of 0 empties the log and keeps later cycles out of it.
  chip.SetLogLimit(0);
  drive.Run("W C90 A00 R");
  EXPECT_TRUE(chip.log().empty());
}

}  // namespace
}  // namespace nand_test
