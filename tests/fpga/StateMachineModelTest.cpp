// The page state machine's model through its registers and memories: runs on the chips,
// status, bit errors and records, timing, the protocol log and the faults.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SmFixture.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace fpga_test {
namespace {

using sim::PageStateMachine;
using sim::nand::CycleKind;
using sim::nand::LogEntry;

// Rows as the slots hold them, one per DUT. The chips here have 8 pages to a block, so row 9 is
// block 1, page 1 and row 30 is block 3, page 6. Four different blocks make a mix-up of the DUTs'
// addresses visible.
constexpr uint32_t kRows[4] = {3, 9, 17, 30};
const std::vector<uint32_t> kRowsV(std::begin(kRows), std::end(kRows));

// The model keeps a page as 16-bit words on both bus widths. On the 8-bit bus the upper byte stays
// 0, so an erased word there is 0x00FF.
std::vector<uint16_t> Erased(uint32_t bus_width) {
  return std::vector<uint16_t>(kPageWords, bus_width == 8 ? 0xFF : 0xFFFF);
}

// Adds nothing to SmTest but the name of the group. A run takes the same path in these tests: Up
// builds the programmer for one FPGA version, LoadBytes and LoadSlot put the page and the row
// addresses into the memories, Own gives the machine the bus, Start sets the start bit and
// WaitIdle polls until the run ends, returning the control register. Masks, buffer and slot have
// to stand before Start, since a write to the buffer or slot in use is logged as a driver's
// mistake.
class SmModelTest : public SmTest {};

TEST_F(SmModelTest, ProgramsThePageOnEveryActiveChip) {
  struct Case {
    const char* what;
    uint32_t version, revision, bus_width;
    bool second;
    // Goes into the upper half of the length register beside kSecondBuffer. It depends on version,
    // revision and bus width: 0x1000 for the x16 case on 0xF116, 0x4000 for the x8 case on 0xF111.
    uint32_t length_high;  // the second-buffer field the geometry gives
    BusAddr data;          // where the machine takes the page
    // Counted in bus words, not bytes: 0x1200 on the 16-bit bus is byte 0x2400 of the stream
    // buffer, while 0x100 on the 8-bit bus is byte 0x100.
    uint32_t stream_offset;
  } cases[] = {
      {"x16, buffer 0", 0xF116, 4, 16, false, 0, addr::kPageBuffer0, 0},
      {"x16, second buffer", 0xF116, 4, 16, true, 0x1000 << 16, addr::kPageBuffer1, 0},
      {"x8, second buffer", 0xF111, 5, 8, true, 0x4000u << 16, addr::kPageBuffer1, 0},
      {"x8, below revision 4: upper half of buffer 0", 0xF110, 3, 8, true, 0x1000 << 16,
       addr::kPageBuffer0 + 0x1000, 0},
      {"streaming, second half", 0xF117, 0, 16, true, 0x800 << 16, addr::kStreamBuffer + 0x2400, 0x1200},
      {"streaming, through the ring window", 0xF112, 2, 8, false, 0, addr::kRingWindow + 0x100, 0x100},
  };
  // Each case starts from a new Up, which is why the counters below can be compared with 1 and not
  // with a running total.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Up(SmProgrammer(c.bus_width, c.version, c.revision));
    const std::vector<uint8_t> image = Image(c.bus_width, kPageWords, 7);
    LoadBytes(c.data, image);
    LoadSlot(c.second ? 1 : 0, kRowsV);
    // Row 1 is block 0, page 1, a page no entry of kRows names. If the machine took the wrong
    // slot, the check that this page is still erased would fail.
    LoadSlot(c.second ? 0 : 1, {1, 1, 1, 1});  // the other slot must not be taken
    bus::Write32(smr::kStreamOffset, c.stream_offset);
    Own(c.bus_width);
    Start(kCtrlProgram, kPageWords, c.second ? kSecondBuffer | c.length_high : 0);
    // Bit 0 is the busy bit and has to show at once after the start. The low byte is 0 after the
    // run only if busy is gone and no DUT is marked failed.
    EXPECT_EQ(bus::Read32(smr::kControl) & 1, 1u);
    EXPECT_EQ(WaitIdle() & 0xFF, 0u);

    for (uint32_t d = 0; d < 4; ++d) {
      const sim::nand::Chip& chip = ChipOfDut(d);
      EXPECT_EQ(chip.PeekPage(kRows[d] / 8, kRows[d] % 8), Words(c.bus_width, image)) << d;
      EXPECT_EQ(chip.counters().pages_programmed, 1u) << d;
      // One status read per chip means the machine waits on ready/busy and asks for the status
      // once at the end, instead of polling with it.
      EXPECT_EQ(chip.counters().status_reads, 1u) << d;
      EXPECT_EQ(chip.PeekPage(0, 1), Erased(c.bus_width)) << d;
    }
    EXPECT_EQ(Sm().Programs(), 1u);
  }
}

TEST_F(SmModelTest, StatusShowsTheRunAndTheDutsLeftFailed) {
  Up(SmProgrammer(16));
  // DUT 1's program fails, DUT 2's chip never gets ready again.
  ChipOfDut(1).InjectFault(ChipFault(sim::nand::FaultKind::kProgramFail, 0, 3));
  sim::nand::Fault stuck = ChipFault(sim::nand::FaultKind::kStuckBusy, 0, 3);
  // Without a block the fault is no longer tied to block 0.
  stuck.block.reset();
  ChipOfDut(2).InjectFault(stuck);
  LoadBytes(addr::kPageBuffer0, Image(16, kPageWords));
  LoadSlot(0, {3, 3, 3, 3});
  Own(16);
  Start(kCtrlProgram, kPageWords);
  // Bits 4 to 7 stand for DUTs 0 to 3. While bit 0 is set they show who is not ready yet, so 0xF1
  // is a busy machine with four DUTs still programming.
  sim::clock::Advance(100'000);  // inside tPROG
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1 | 0xF1);
  // Now 350 us after the start and past the 300 us program time. 0x41 leaves bit 6 alone for DUT
  // 2; DUT 1 is ready, and its failure does not show yet.
  sim::clock::Advance(250'000);  // DUTs 0, 1 and 3 are ready, DUT 2 is not
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1 | 0x41);
  // When the run has ended the same bits name the failed DUTs: 0x60 is bit 5 for DUT 1, whose
  // program failed, and bit 6 for DUT 2, which ran out of time. Bit 0 is clear, so a chip that
  // hangs does not hang the machine.
  sim::clock::Advance(10'000'000);  // past the machine's limit
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1 | 0x60);
  // A read does not clear them, a start does, a reset does.
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1 | 0x60);
  Reset();
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1);
  // The stuck chip saw no status read; the others one each.
  EXPECT_EQ(ChipOfDut(2).counters().status_reads, 0u);
  EXPECT_EQ(ChipOfDut(1).counters().status_reads, 1u);
}

TEST_F(SmModelTest, CyclesComeAtTheirTimes) {
  struct Case {
    // 48 clocks make one microsecond, so 48 * 400 is a delay of 400 us, longer than the 300 us of
    // tPROG.
    uint32_t wait_states, delay_clocks;
  } cases[] = {{0, 0}, {3, 0}, {0, 48 * 400}};  // the last one polls R/B# after tPROG
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait states " << c.wait_states << " delay " << c.delay_clocks);
    Up(SmProgrammer(16));
    ChipOfDut(0).SetLogLimit(100);
    LoadSlot(0, {5, 5, 5, 5});
    bus::Write32(smr::kBusyWait, c.delay_clocks);
    // Wait states go into the configuration from bit 12 up. They lengthen each bus cycle, while
    // kBusyWait holds back only the look at R/B#.
    Own(16, c.wait_states << 12);
    Start(kCtrlProgram, kPageWords);
    // Taken after Start returns, so the cost of the register writes before it is not part of the
    // expected times.
    const sim::clock::Nanos t0 = sim::clock::Now();
    // End of the given bus cycle. A cycle takes 45 ns plus one 48 MHz clock per wait state: with 3
    // wait states (2160 + 3000) / 48 = 107.5 ns. Multiplying before the division keeps the half,
    // so at(2) is t0 + 215, not t0 + 214.
    const auto at = [&](uint64_t cycles) { return t0 + cycles * (45 * 48 + c.wait_states * 1000) / 48; };
    const uint32_t idle = WaitIdle();
    const sim::clock::Nanos end = sim::clock::Now();
    ASSERT_EQ(idle & 0xFF, 0u);

    std::vector<std::pair<CycleKind, sim::clock::Nanos>> seen;
    for (const LogEntry& e : ChipOfDut(0).log()) seen.emplace_back(e.kind, e.time);
    // Cycle 1 is the command, 2 to 5 are the address and 6 onward the page words, which puts the
    // confirm command at cycle 6 + kPageWords.
    const sim::clock::Nanos confirm = at(6 + kPageWords);
    // The later of two times counts: the chip ready 300 us after the confirm, or the delay run
    // out, counted from one cycle after the confirm. With no delay the chip decides, with 400 us
    // the delay does.
    const sim::clock::Nanos ready = std::max(confirm + 300'000, at(7 + kPageWords) + c.delay_clocks * 1000 / 48);
    // The page words make a single log entry with the time of the first one, so nine entries
    // describe the run whatever the page length.
    const std::vector<std::pair<CycleKind, sim::clock::Nanos>> expected = {
        {CycleKind::kCommand, at(1)},   {CycleKind::kAddress, at(2)},  {CycleKind::kAddress, at(3)},
        {CycleKind::kAddress, at(4)},   {CycleKind::kAddress, at(5)},  {CycleKind::kDataIn, at(6)},
        {CycleKind::kCommand, confirm}, {CycleKind::kCommand, ready + (at(1) - t0)},
        {CycleKind::kStatusOut, ready + (at(2) - t0)},
    };
    EXPECT_EQ(seen, expected);
    // Idle one cycle after the status, seen at the next poll.
    EXPECT_GE(end, ready + (at(3) - t0));
    // WaitIdle notices the end only at a poll, so it may come late by the cost of one register
    // access; the 1 ns is for rounding.
    EXPECT_LT(end, ready + (at(3) - t0) + sim::clock::FpgaAccessCost() + 1);
  }
}

// A set bit in the compare mask hides that data bit from the compare.
TEST_F(SmModelTest, ComparesCountBitErrorsUnderTheMasks) {
  // Against image words: DUT 0 equal; DUT 1 three bits in word 5; DUT 2 all of word 0
  // (15 bits outside the compare mask) and one bit of word 1; DUT 3 one bit the mask hides.
  const std::vector<uint8_t> image = Image(16, kPageWords);
  const std::vector<uint16_t> words = Words(16, image);
  struct Case {
    uint32_t version;
    // One byte per DUT, DUT 0 lowest: 0x00100300 is 3 errors for DUT 1 and 16 for DUT 2, 15 from
    // word 0 and 1 from word 1. On 0xF110 a DUT has one nibble, so DUT 2's 16 stops at F.
    uint32_t status;
    // A record holds the word index in its upper half and a count per DUT in the four low nibbles:
    // 0x00050030 is word 5 with 3 errors on DUT 1. Words without an unmasked error leave no
    // record.
    std::vector<uint32_t> records;
  } cases[] = {
      {0xF116, 0x00100300, {0x00000F00, 0x00010100, 0x00050030}},
      {0xF117, 0x00100300, {0x00000F00, 0x00010100, 0x00050030}},
      {0xF110, 0x00000F30, {}},  // nibbles, saturated; no records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    Up(SmProgrammer(16, c.version, 5));
    std::vector<std::vector<uint16_t>> pages(4, words);
    pages[1][5] ^= 0x0111;
    pages[2][0] ^= 0xFFFF;
    pages[2][1] ^= 0x8000;
    pages[3][9] ^= 0x0004;
    // Block 1, page 2 is row 10, the row the slot gets below.
    for (uint32_t d = 0; d < 4; ++d) ChipOfDut(d).PokePage(1, 2, pages[d]);
    // The streaming version takes its page from the stream buffer; the other two use page buffer
    // 0.
    const BusAddr buffer = c.version == 0xF117 ? addr::kStreamBuffer : addr::kPageBuffer0;
    LoadBytes(buffer, image);
    LoadSlot(0, {10, 10, 10, 10});
    bus::Write16(addr::kCompareMask, 0x0004);
    Own(16);
    Start(kCtrlCompare, kPageWords);
    ASSERT_EQ(WaitIdle() & 0xFF, 0u);
    // One bit per DUT: 0x6 is DUTs 1 and 2. DUT 3 differs only in the masked bit and counts as
    // equal.
    EXPECT_EQ(bus::Read32(smr::kCompareResult), 0x6u);
    EXPECT_EQ(bus::Read32(smr::kBitErrors), c.status);
    // Goes through the whole record memory, so a stray record behind the expected ones fails too.
    for (uint32_t i = 0; i < PageStateMachine::kRecordWords; ++i) {
      const uint32_t expected = i < c.records.size() ? c.records[i] : 0;
      EXPECT_EQ(bus::Read32(addr::kBitErrorRecords + 4 * i), expected) << i;
    }
    for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(ChipOfDut(d).counters().pages_read, 1u) << d;

    // A continued compare adds to the results, a fresh one starts them again.
    Start(kCtrlCompareAdd, kPageWords);
    ASSERT_EQ(WaitIdle() & 0xFF, 0u);
    // Doubling works bytewise, 3 to 6 and 16 to 32, with no carry into the next DUT. The nibbles
    // of 0xF110 are already at their limit, so the rule does not hold there. New records go behind
    // the old ones, which puts the first one again at index 3.
    if (c.version != 0xF110) {
      EXPECT_EQ(bus::Read32(smr::kBitErrors), 2 * c.status);
      EXPECT_EQ(bus::Read32(addr::kBitErrorRecords + 4 * 3), c.records[0]);
    }
    // With each bit hidden the same differing pages compare equal, so anything left in the three
    // results would come from the runs before.
    bus::Write16(addr::kCompareMask, 0xFFFF);
    Start(kCtrlCompare, kPageWords);
    ASSERT_EQ(WaitIdle() & 0xFF, 0u);
    EXPECT_EQ(bus::Read32(smr::kCompareResult), 0u);
    EXPECT_EQ(bus::Read32(smr::kBitErrors), 0u);
    EXPECT_EQ(bus::Read32(addr::kBitErrorRecords), 0u);
  }
}

TEST_F(SmModelTest, RecordsStopAt255AndCountsAt255) {
  sim::ProgrammerConfig config = SmProgrammer(8);
  for (auto& socket : config.sockets) socket->geometry.main_words = 512;
  Up(config);
  // An erased page against zeros: 520 words of 8 bit errors each.
  LoadBytes(addr::kPageBuffer0, std::vector<uint8_t>(520, 0));
  LoadSlot(0, {0, 0, 0, 0});
  Own(8);
  // 520 words of 8 errors are 4160 per DUT, far more than a byte holds. The counts have to stay at
  // 0xFF and not wrap.
  Start(kCtrlCompare, 520);
  ASSERT_EQ(WaitIdle() & 0xFF, 0u);
  EXPECT_EQ(bus::Read32(smr::kBitErrors), 0xFFFFFFFFu);
  // Record 254 is the last one stored: index 0xFE and 8 errors for each of the four DUTs. Word 255
  // differs as well but gets no record.
  EXPECT_EQ(bus::Read32(addr::kBitErrorRecords + 4 * 254), 0x00FE8888u);
  EXPECT_EQ(bus::Read32(addr::kBitErrorRecords + 4 * 255), 0u);
}

TEST_F(SmModelTest, VerifyAfterProgramComparesThePage) {
  Up(SmProgrammer(16));
  // The fault sits on block 0, page 4, the row programmed below. Its two flips count the same
  // wherever the seed puts them.
  sim::nand::Fault flips = ChipFault(sim::nand::FaultKind::kRandomFlips, 0, 4);
  flips.bits = 2;
  flips.seed = 5;
  ChipOfDut(3).InjectFault(flips);
  LoadBytes(addr::kPageBuffer0, Image(16, kPageWords));
  LoadSlot(0, {4, 4, 4, 4});
  // 0x20 in the configuration makes the program run go on to a compare, with no second start.
  Own(16, 0x20);
  Start(kCtrlProgram, kPageWords);
  ASSERT_EQ(WaitIdle() & 0xFF, 0u);
  EXPECT_EQ(bus::Read32(smr::kCompareResult), 0x8u);
  // The top byte is DUT 3 with its 2 flipped bits; the other three read back what was programmed.
  EXPECT_EQ(bus::Read32(smr::kBitErrors), 0x02000000u);
  for (uint32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(ChipOfDut(d).counters().pages_programmed, 1u);
    EXPECT_EQ(ChipOfDut(d).counters().pages_read, 1u);
  }
}

TEST_F(SmModelTest, OnlyAcceleratedVersionsRunAMachine) {
  for (uint32_t version : {0x0008u, 0xF019u, 0xF113u}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    Up(SmProgrammer(16, version, 7));
    EXPECT_FALSE(Sm().Present());
    // The registers and memories answer all the same.
    bus::Write32(smr::kConfig, 0x7414);
    bus::Write32(smr::kLength, 0x20000420);
    EXPECT_EQ(bus::Read32(smr::kConfig), 0x7414u);
    EXPECT_EQ(bus::Read32(smr::kLength), 0x20000420u);
    bus::Write32(addr::kPageBuffer1 + 0x1FFC, 0xCAFEF00D);
    EXPECT_EQ(bus::Read32(addr::kPageBuffer1 + 0x1FFC), 0xCAFEF00Du);
    LoadSlot(0, {1, 1, 1, 1});
    Own(16);
    Start(kCtrlProgram, kPageWords);
    // Only the data input bit reads back. Busy never shows, so a driver waiting for idle goes on
    // at once although nothing ran.
    EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1);
    // 1 ms is more than three program times, enough for a late program command to show in the
    // counters.
    sim::clock::Advance(1'000'000);
    for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(ChipOfDut(d).counters().Of(sim::nand::CommandKind::kProgram), 0u);
    bus::Write32(smr::kDataMask, 0);
  }
}

TEST_F(SmModelTest, TheProtocolLogNamesWhatADriverGotWrong) {
  struct Case {
    const char* what;
    uint32_t version;
    // Runs after Own, so the machine already holds the bus even where the case starts nothing.
    std::function<void(SmModelTest&)> act;
    std::string entry;  // empty: nothing logged
  } cases[] = {
      {"processor cycle while the machine holds the bus", 0xF116,
       [](SmModelTest&) { bus::Write16(addr::kGangPort, 0xFF); },
       "processor gang write while the state machine holds the bus"},
      {"processor read while the machine holds the bus", 0xF116,
       [](SmModelTest&) { (void)bus::Read16(addr::kSinglePort); },
       "processor gang read while the state machine holds the bus"},
      {"write to the buffer in use", 0xF116,
       [](SmModelTest& t) {
         t.Start(kCtrlProgram, kPageWords);
         // Byte 4 * 35 = 0x8C of the buffer, the offset seen in the logged address.
         bus::Write32(addr::kPageBuffer0 + 4 * 35, 0);
       },
       "write at 0xFA41008C to the buffer or slot in use"},
      {"write to the slot in use", 0xF116,
       [](SmModelTest& t) {
         t.Start(kCtrlProgram, kPageWords);
         bus::Write32(addr::kAddressSlots + 8, 0);
       },
       "write at 0xFA412008 to the buffer or slot in use"},
      {"the other buffer and slot are free", 0xF116,
       [](SmModelTest& t) {
         t.Start(kCtrlProgram, kPageWords);
         bus::Write32(addr::kPageBuffer1, 0);
         bus::Write32(addr::kAddressSlots + 0x20, 0);
         // A page on the 16-bit bus is 2 * kPageWords bytes long, so this is the first word behind
         // it: what is protected is the page, not the whole buffer.
         bus::Write32(addr::kPageBuffer0 + 4 * kPageWords / 2, 0);  // past the page
       },
       ""},
      {"start while busy", 0xF116,
       [](SmModelTest& t) {
         t.Start(kCtrlProgram, kPageWords);
         t.Start(kCtrlCompare, kPageWords);
       },
       "start while busy"},
      {"two start bits", 0xF116, [](SmModelTest& t) { t.Start(kCtrlProgram | kCtrlCompare, kPageWords); },
       "start with two start bits"},
      {"data input 0 without streaming", 0xF116,
       [](SmModelTest& t) {
         // Takes data input 1 out of the control register, so the next start asks for input 0,
         // which only streaming versions have.
         bus::Write32(smr::kControl, 0);
         t.Start(kCtrlCompare, kPageWords);
       },
       "start without data input 1 on a version without streaming"},
      {"data input 0 with streaming", 0xF117,
       [](SmModelTest& t) {
         bus::Write32(smr::kControl, 0);
         t.Start(kCtrlCompare, kPageWords);
       },
       ""},
      {"second-buffer field", 0xF116, [](SmModelTest& t) { t.Start(kCtrlProgram, kPageWords, kSecondBuffer); },
       "second-buffer field 0x0, the geometry's is 0x1000"},
      {"register 6 during a run", 0xF116,
       [](SmModelTest& t) {
         t.Start(kCtrlProgram, kPageWords);
         t.Host().SocketStateSet(sim::kSocketOff, 2);
       },
       "register 6 changed during a run"},
      {"register 6 between runs", 0xF116, [](SmModelTest& t) { t.Host().SocketStateSet(sim::kSocketOff, 2); }, ""},
      {"zero data mask", 0xF116,
       [](SmModelTest& t) {
         bus::Write32(smr::kDataMask, 0);
         t.Start(kCtrlProgram, kPageWords);
       },
       "start with a zero data mask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Up(SmProgrammer(16, c.version, 4));
    // Taken after Up, so chip cycles from the setup do not count against the case.
    const std::size_t cycles = ChipOfDut(0).log().size();
    Own(16);
    c.act(*this);
    WaitIdle();
    std::vector<std::string> entries;
    // Cuts off the text up to the first colon, leaving the message itself to compare.
    for (const std::string& e : Sm().ProtocolLog()) entries.push_back(e.substr(e.find(": ") + 2));
    // Compares the whole list: a second complaint fails a case as much as a missing one, and a
    // case without an entry needs an empty log.
    EXPECT_EQ(entries, c.entry.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.entry});
    Sm().ClearProtocolLog();
    // Chosen by the text of the case: a processor cycle is not just logged but kept from the chip,
    // whose log must not grow, and the read gives 0xFFFF. Renaming these cases would drop the
    // checks without a failure.
    if (std::string(c.what).starts_with("processor")) {
      EXPECT_EQ(ChipOfDut(0).log().size(), cycles);
      EXPECT_EQ(programmer_->Nand().ReadBack(0), 0xFFFF);
    }
    bus::Write32(smr::kDataMask, 0);
  }
}

TEST_F(SmModelTest, FaultsKnobByKnob) {
  Up(SmProgrammer(16));
  LoadSlot(0, {2, 2, 2, 2});
  // Serves the runs of the whole test; the resets in between do not take the setup away.
  Own(16);

  // A machine that never finishes; a reset ends it unless it survives resets too.
  Sm().StickBusy(true);
  Start(kCtrlProgram, kPageWords);
  // 20 ms is twice the wait that ended the run with the stuck chip in the status test, so the time
  // limit does not help here.
  sim::clock::Advance(20'000'000);
  EXPECT_EQ(bus::Read32(smr::kControl) & 0xFF, 1u);
  Reset();
  EXPECT_EQ(bus::Read32(smr::kControl) & 0xFF, 0u);
  Sm().StickBusy(true, true);
  Start(kCtrlCompare, kPageWords);
  sim::clock::Advance(20'000'000);
  Reset();
  EXPECT_EQ(bus::Read32(smr::kControl) & 0xFF, 1u);
  // Taking the fault away ends the busy state by itself, with no further reset.
  Sm().StickBusy(false);
  EXPECT_EQ(bus::Read32(smr::kControl) & 0xFF, 0u);

  // Results that survive a reset, and a compare result nothing computes.
  Sm().KeepOverReset(PageStateMachine::kKeepCompare);
  LoadSlot(0, {7, 7, 7, 7});
  Start(kCtrlCompare, kPageWords);  // an erased page against a buffer of zeros
  ASSERT_EQ(WaitIdle() & 0xFF, 0u);
  ASSERT_EQ(bus::Read32(smr::kCompareResult), 0xFu);
  ASSERT_NE(bus::Read32(smr::kBitErrors), 0u);
  Reset();
  EXPECT_EQ(bus::Read32(smr::kCompareResult), 0xFu);
  EXPECT_EQ(bus::Read32(smr::kBitErrors), 0u);
  Sm().KeepOverReset(0);
  // 0x100 lies above the four DUT bits, so no real compare of four DUTs could give it.
  Sm().ForceCompareResult(0x100);
  Start(kCtrlCompare, kPageWords);
  ASSERT_EQ(WaitIdle() & 0xFF, 0u);
  EXPECT_EQ(bus::Read32(smr::kCompareResult), 0x100u);
  Sm().ForceCompareResult(0);

  // A bad cell, on the bus and to the machine; a stuck register bit.
  Sm().StickCell(addr::kPageBuffer0 + 4, 0x00010000, true);
  bus::Write32(addr::kPageBuffer0 + 4, 0);
  EXPECT_EQ(bus::Read32(addr::kPageBuffer0 + 4), 0x00010000u);
  LoadSlot(0, {6, 6, 6, 6});
  Start(kCtrlProgram, kPageWords);
  ASSERT_EQ(WaitIdle() & 0xFF, 0u);
  // A 32-bit buffer word holds two page words, the upper half first. Bytes 4 and 5 are page word
  // 2, so the stuck bit 16 arrives in the chip as bit 0 of that word.
  EXPECT_EQ(ChipOfDut(0).PeekPage(0, 6)[2], 0x0001);
  Regs().StickBits(smr::kConfig, 0x8, true);
  EXPECT_EQ(bus::Read32(smr::kConfig) & 0x8, 0x8u);
  // A mask of 0 lifts the fault. The bit then reads 0 again, so it was laid over the register's
  // value and not stored in it.
  Regs().StickBits(smr::kConfig, 0, false);
  EXPECT_EQ(bus::Read32(smr::kConfig) & 0x8, 0u);
  bus::Write32(smr::kDataMask, 0);
}

}  // namespace
}  // namespace fpga_test
