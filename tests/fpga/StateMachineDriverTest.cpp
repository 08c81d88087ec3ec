// The driver's half for the page state machine against the model: geometry, reset,
// starts and results, the page buffers, the bit-error report, the bus hand-over and
// the set-up and restore paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceRecords.h"
#include "ErrorCodes.h"
#include "SmFixture.h"
#include "clock/Clock.h"

namespace fpga_test {
namespace {

using sim::PageStateMachine;
using sim::nand::FaultKind;
using Lines = std::vector<std::string>;

// The helpers are meant to run in order: Quick builds programmer and driver, Geometry gives the
// machine the page shape, Hand clears the machine and hands it the bus, then Program or Compare
// runs one page and returns the result word. Where a test plants its fault in this order decides
// which call meets it.
class SmDriverTest : public SmTest {
 protected:
  // The driver on an accelerated FPGA without its memory self test, pins set, chips
  // powered and enabled; the bit-error settings are the test's to set.
  NANDHardwareAPI& Quick(const sim::ProgrammerConfig& config) {
    DriverWithoutMemoryTest(config);
    api_->InitPins(kCe, kWe, kOe, kAle, kCle);
    PowerUp();
    return *api_;
  }
  void Geometry(uint32_t bus_width, uint32_t words = kPageWords, uint32_t delay_us = 0) {
    const NAND_API_PARMS p{words, 4, bus_width, 0, 1, delay_us};
    api_->SM_InitNandParameters(&p);
  }
  // One page on every DUT from buffer `second`, row rows[d] on DUT d; the result.
  uint32_t Program(const std::vector<uint32_t>& rows, const std::vector<uint8_t>& data, bool second, uint32_t words) {
    // Each address word carries one byte per DUT, DUT 0 in the lowest. Words 0 and 1, the column
    // cycles, stay 0; words 2 and 3 take the low and high row bytes. Row 10 on every DUT gives
    // address[2] = 0x0A0A0A0A and address[3] = 0, which is block 1, page 2 at eight pages per
    // block.
    uint32_t address[5] = {};
    for (uint32_t d = 0; d < 4; ++d) {
      address[2] |= (rows[d] & 0xFF) << (8 * d);
      address[3] |= (rows[d] >> 8 & 0xFF) << (8 * d);
    }
    // Address and data must both be in place before SM_DataWriteBuff8, which starts the machine on
    // them. `second` has to be the same in the three calls, or the machine would run on the other
    // buffer's contents.
    api_->SM_SetNandAddr(address, second);
    api_->CopyData2BRAM(data.data(), second, static_cast<uint32_t>(data.size()));
    api_->SM_DataWriteBuff8(words, second);
    return api_->SM_ProgData_GetResult();
  }
  // Loads address and image as Program does, but the machine then reads the pages and checks them
  // against the buffer. Bit d of the result is set when DUT d differs.
  uint32_t Compare(const std::vector<uint32_t>& rows, const std::vector<uint8_t>& data, bool second, uint32_t words) {
    uint32_t address[5] = {};
    for (uint32_t d = 0; d < 4; ++d) {
      address[2] |= (rows[d] & 0xFF) << (8 * d);
      address[3] |= (rows[d] >> 8 & 0xFF) << (8 * d);
    }
    api_->SM_SetNandAddr(address, second);
    api_->CopyData2BRAM(data.data(), second, static_cast<uint32_t>(data.size()));
    api_->SM_DataCompareBuff8(words, second, true);
    return api_->SM_VerData_GetResult();
  }
  // The clear comes first because it leaves the control register at 0; done after the hand-over it
  // would drop the data-input bit that SM_SetSwitchMask(2, 1) has just set.
  void Hand() {
    api_->SM_Clear();
    api_->SM_SetSwitchMask(2, 1);
  }
  // Answers the trace lines added since the caller noted the count `n`. The trace must not be
  // cleared in between, or `n` could lie past its end.
  static Lines TraceFrom(std::size_t n) {
    const Lines all = sim::trace::Lines();
    return Lines(all.begin() + static_cast<long>(n), all.end());
  }
};

TEST_F(SmDriverTest, GeometryGoesToTheMachine) {
  struct Case {
    const char* what;
    uint32_t version, revision;
    NAND_API_PARMS p;
    // The configuration packs the parameters: address cycles in the low digit, 0x10 for a
    // two-cycle read, 0x400 for x16 or 0x300 for x8, and the wait states from bit 12. Five cycles,
    // x8 and three wait states give 0x3305. The half size follows the bus width alone, while the
    // second buffer's offset field also depends on the revision. The busy wait counts 48 clocks
    // per microsecond, so a delay of 2 becomes 96.
    uint32_t config, field, half, busy_wait;
    const char* delay_line;
  } cases[] = {
      {"this build's device", 0xF116, 4, {1056, 4, 16, 0, 1, 0}, 0x414, 0x1000, 0x1200, 0,
       "*m_SM_BUSYWAIT_REG = #0(clks at 48Mhz)"},
      {"x8, five cycles, wait states, delay", 0xF116, 4, {2112, 5, 8, 3, 0, 2}, 0x3305, 0x4000, 0x2400, 96,
       "*m_SM_BUSYWAIT_REG = #96(clks at 48Mhz)"},
      {"x8 below revision 4", 0xF110, 3, {528, 3, 8, 9, 0, 0}, 0x1303, 0x1000, 0x2400, 0, nullptr},
      {"x16 below revision 4", 0xF110, 3, {264, 3, 16, 0, 0, 0}, 0x403, 0x800, 0x1200, 0, nullptr},
      {"no delay register on 0xF110 revision 5", 0xF110, 5, {1056, 4, 16, 0, 1, 3}, 0x414, 0x1000, 0x1200, 0,
       "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #3!!!!!"},
      {"0xF111 revision 6 has one", 0xF111, 6, {1056, 4, 16, 0, 1, 1}, 0x414, 0x1000, 0x1200, 48,
       "*m_SM_BUSYWAIT_REG = #48(clks at 48Mhz)"},
      {"streaming counts as revision 0", 0xF112, 7, {1056, 4, 16, 0, 1, 0}, 0x414, 0x800, 0x1200, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NANDHardwareAPI& api = Quick(SmProgrammer(16, c.version, c.revision));
    // Counted after Quick, so that lines traced during set-up stay out of the comparison.
    const std::size_t lines = sim::trace::Lines().size();
    api.SM_InitNandParameters(&c.p);
    EXPECT_EQ(bus::Read32(smr::kConfig), c.config);
    EXPECT_EQ(bus::Read32(smr::kLength), c.p.page_words);
    EXPECT_EQ(api.m_Buf2OffsetField, c.field);
    EXPECT_EQ(api.m_ZKHalfSize, c.half);
    EXPECT_EQ(api.m_DataMask, c.p.bus_width == 8 ? 0xFFu : 0xFFFFu);
    EXPECT_EQ(api.m_BusWidth, c.p.bus_width);
    EXPECT_EQ(bus::Read32(smr::kBusyWait), c.busy_wait);
    char params[128];
    // Only the low three bits of the wait states count: the case that asks for 9 is traced as 1
    // and sets 0x1000 in the configuration.
    std::snprintf(params, sizeof params, "NandAPI params: PageSize=%u\tNumAddrBytes=%u\tTwoByteReadCmd=%u\tWaitStates=%u",
                  c.p.page_words, c.p.addr_cycles, unsigned{c.p.two_cycle_read}, c.p.fpga_wait_states & 7);
    Lines expected{params};
    // A null delay line means that the parameter line must stand alone, without a word about the
    // busy wait.
    if (c.delay_line) expected.push_back(c.delay_line);
    EXPECT_EQ(TraceFrom(lines), expected);
  }
}

// The geometry call checks the bus width and reads its registers back, and raises when either is
// wrong.
TEST_F(SmDriverTest, GeometryRefusals) {
  struct Case {
    const char* what;
    uint32_t bus_width;
    BusAddr stuck;  // a register bit that reads 1
    const char* message;
  } cases[] = {
      {"32-bit bus", 32, 0, "unsupported data width"},
      {"configuration reads back wrong", 16, smr::kConfig, "SM_COUNT_REG verify fail"},
      {"length reads back wrong", 16, smr::kLength, "m_SM_START_ADDR_REG verify fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NANDHardwareAPI& api = Quick(SmProgrammer(16));
    // Bit 30 belongs to no value written here, so the register reads back different from what the
    // driver wrote. The 32-bit case has no register to disturb and leaves `stuck` at 0.
    if (c.stuck) Regs().StickBits(c.stuck, 0x40000000, true);
    const NAND_API_PARMS p{kPageWords, 4, c.bus_width, 0, 1, 0};
    const std::optional<HostAbort> abort = Raised([&] { api.SM_InitNandParameters(&p); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ASSERT);
    EXPECT_EQ(abort->message, c.message);
    Regs().StickBits(c.stuck, 0, false);
  }
  // A good geometry after a refusal works.
  Geometry(16);
  EXPECT_EQ(bus::Read32(smr::kConfig), 0x414u);
}

// The clear has to prove its own reset: it waits for the machine to go idle, then looks at the
// control bits, the compare result and the bit-error result. Each fault leaves one of these dirty,
// and the message tells which check caught it.
TEST_F(SmDriverTest, ClearResetsTheMachineAndChecksIt) {
  struct Case {
    const char* what;
    std::function<void(SmDriverTest&)> fault;
    const char* message;  // null: no raise
  } cases[] = {
      {"a clean machine", [](SmDriverTest&) {}, nullptr},
      {"busy through the reset",
       [](SmDriverTest& t) {
         t.Sm().StickBusy(true, true);
         // Written straight to the control register, because the driver's own start and result
         // calls would handle the failure before the clear could meet it.
         bus::Write32(smr::kControl, kCtrlDataInput1 | kCtrlProgram);
         sim::clock::Advance(20'000'000);
       },
       "Clear: SM busy fail"},
      {"a control bit that does not reset", [](SmDriverTest& t) { t.Regs().StickBits(smr::kControl, 0x2, true); },
       "Clear: SM reset failed"},
      {"DUTs left failed through the reset",
       [](SmDriverTest& t) {
         t.Sm().KeepOverReset(PageStateMachine::kKeepFailed);
         // No address is loaded in this test, so the fault sits at block 0, page 0, where the
         // program started below runs.
         t.ChipOfDut(2).InjectFault(ChipFault(FaultKind::kProgramFail, 0, 0));
         bus::Write32(smr::kControl, kCtrlDataInput1 | kCtrlProgram);
         sim::clock::Advance(1'000'000);
       },
       "Clear: SM reset failed"},
      {"a compare result that survives",
       [](SmDriverTest& t) {
         t.Sm().KeepOverReset(PageStateMachine::kKeepCompare);
         bus::Write32(smr::kControl, kCtrlDataInput1 | kCtrlCompare);  // an erased page against zeros
         sim::clock::Advance(1'000'000);
       },
       "Clear: Compare result reset failed"},
      {"bit errors that survive",
       [](SmDriverTest& t) {
         t.Sm().KeepOverReset(PageStateMachine::kKeepBitErrors);
         bus::Write32(smr::kControl, kCtrlDataInput1 | kCtrlCompare);
         sim::clock::Advance(1'000'000);
       },
       "Clear: BitError result reset failed"},
      {"the board's timer stopped", [](SmDriverTest& t) { t.BoardModel().SetTimerRunning(false); },
       "Clear: SM busy fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NANDHardwareAPI& api = Quick(SmProgrammer(16));
    Geometry(16);
    // The hand-over and the nonzero length give the clear something to undo; without them the
    // zeros expected below could be there from the start.
    api.SM_SetSwitchMask(2, 1);
    bus::Write32(smr::kLength, kPageWords);
    c.fault(*this);
    const std::optional<HostAbort> abort = Raised([&] { api.SM_Clear(); });
    EXPECT_EQ(abort ? abort->message : "", c.message ? c.message : "");
    if (abort) {
      EXPECT_EQ(abort->code, ERR_ASSERT);
    } else {
      EXPECT_EQ(bus::Read32(smr::kControl), 0u);
      EXPECT_EQ(bus::Read32(smr::kLength), 0u);
    }
    api.SM_ResetSwitchMask();
    // The faults are lifted after each case, so that the next Quick or the fixture's TearDown does
    // not meet a machine that cannot be reset.
    Sm().StickBusy(false);
    Sm().KeepOverReset(0);
    Regs().StickBits(smr::kControl, 0, false);
    BoardModel().SetTimerRunning(true);
  }
}

// The count goes from 0xFFFF to 0, so a wait that looked for a count larger than its starting
// value would never end. The loop first brings the timer to its last value.
TEST_F(SmDriverTest, ClearWaitsForTheTimerToWrap) {
  Quick(SmProgrammer(16));
  while (BoardModel().TimerCount() != 0xFFFF) sim::clock::Advance(100);
  api_->SM_Clear();
  // The count stood at 0xFFFF before the call, so 0 or 1 shows both that the clear waited for the
  // timer to move and that it stopped soon after the wrap.
  EXPECT_LE(BoardModel().TimerCount(), 1u);
}

TEST_F(SmDriverTest, ProgramResults) {
  struct Case {
    const char* what;
    std::function<void(SmDriverTest&)> fault;
    // A failed DUT d sets bit d and bit d + 4, whether its program failed or it stayed busy: DUT 1
    // gives 0x02 | 0x20 = 0x22. When the failure cannot be pinned to a DUT, the result is 0xFF.
    uint32_t result;
    const char* trace;  // null: none
  } cases[] = {
      {"every DUT passes", [](SmDriverTest&) {}, 0, nullptr},
      {"DUT 1 fails", [](SmDriverTest& t) { t.ChipOfDut(1).InjectFault(ChipFault(FaultKind::kProgramFail, 1, 2)); },
       0x22, "ProgData_GetResult: DUT timeout, mask 0x2"},
      {"DUTs 0 and 1 fail",
       [](SmDriverTest& t) {
         for (uint32_t d : {0u, 1u}) t.ChipOfDut(d).InjectFault(ChipFault(FaultKind::kProgramFail, 1, 2));
       },
       0x33, "ProgData_GetResult: DUT timeout, mask 0x3"},
      {"DUT 3 stays busy",
       [](SmDriverTest& t) {
         sim::nand::Fault f = ChipFault(FaultKind::kStuckBusy, 1, 2);
         // Limits the stuck busy to the program command, so that other commands to this chip do
         // not set it off.
         f.command = sim::nand::CommandKind::kProgram;
         t.ChipOfDut(3).InjectFault(f);
       },
       0x88, "ProgData_GetResult: DUT timeout, mask 0x8"},
      {"the machine never ends", [](SmDriverTest& t) { t.Sm().StickBusy(true); }, 0xFF,
       "ProgData_GetResult: SM timeout"},
      {"a status bit nothing explains", [](SmDriverTest& t) { t.Regs().StickBits(smr::kControl, 0x4, true); }, 0xFF,
       "ProgData_GetResult: unexpected failure "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quick(SmProgrammer(16));
    Geometry(16);
    Hand();
    // The fault goes in after Hand, whose clear would raise on a stuck control bit before any page
    // was programmed.
    c.fault(*this);
    const std::size_t lines = sim::trace::Lines().size();
    const std::vector<uint8_t> image = Image(16, kPageWords, 1);
    EXPECT_EQ(Program({10, 10, 10, 10}, image, false, kPageWords), c.result);
    // The lines are compared as whole strings, so the trailing blank of the "unexpected failure "
    // text counts.
    EXPECT_EQ(TraceFrom(lines), c.trace ? Lines{c.trace} : Lines{});
    Regs().StickBits(smr::kControl, 0, false);
    Sm().StickBusy(false);
    // The reset pulse after a failure leaves the machine ready for the next page.
    EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1);
    for (uint32_t d = 0; d < 4; ++d) {
      // A DUT marked in the low half of the result has no reliable page to compare. With 0x22 the
      // pages of DUTs 0, 2 and 3 are still checked, which shows that one failure does not disturb
      // the others; 0xFF skips the four of them.
      if (c.result >> d & 1) continue;
      EXPECT_EQ(ChipOfDut(d).PeekPage(1, 2), Words(16, image)) << d;
    }
    api_->SM_ResetSwitchMask();
  }
}

TEST_F(SmDriverTest, CompareResults) {
  const std::vector<uint8_t> image = Image(16, kPageWords, 2);
  struct Case {
    const char* what;
    std::function<void(SmDriverTest&)> fault;
    // A difference sets just the low bit of its DUT, 0x4 for DUT 2, while a DUT that stays busy
    // sets both halves, 0x11 for DUT 0. That is how a caller tells a bad page from a timeout.
    uint32_t result;
    const char* message;  // the abort, null: none
    Lines trace;
  } cases[] = {
      {"equal", [](SmDriverTest&) {}, 0, nullptr, {}},
      {"DUT 2 differs",
       [](SmDriverTest& t) {
         std::vector<uint16_t> page = t.ChipOfDut(2).PeekPage(0, 5);
         // One flipped bit in one word is enough to mark the DUT.
         page[7] ^= 0x10;
         t.ChipOfDut(2).PokePage(0, 5, page);
       },
       0x4, nullptr, {}},
      {"DUT 0 stays busy in tR",
       [](SmDriverTest& t) {
         sim::nand::Fault f = ChipFault(FaultKind::kStuckBusy, 0, 5);
         f.command = sim::nand::CommandKind::kRead;
         t.ChipOfDut(0).InjectFault(f);
       },
       0x11, nullptr, {"VerData_GetResult: DUT timeout, mask 0x1"}},
      {"an invalid compare result", [](SmDriverTest& t) { t.Sm().ForceCompareResult(0x100); }, 0,
       "VerData_GetResult: invalid SM_COMP_Q_REG", {"VerData_GetResult: SM_COMP_Q_REG return 0x100"}},
      {"the machine never ends", [](SmDriverTest& t) { t.Sm().StickBusy(true); }, 0xFF, nullptr,
       {"VerData_GetResult: SM timeout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quick(SmProgrammer(16));
    // The pages are put into the chips directly, so a fault in programming cannot influence a
    // compare result. Row 5 in the call below is block 0, page 5.
    for (uint32_t d = 0; d < 4; ++d) ChipOfDut(d).PokePage(0, 5, Words(16, image));
    Geometry(16);
    Hand();
    c.fault(*this);
    const std::size_t lines = sim::trace::Lines().size();
    // Stays 0 when the call raises, since the assignment inside the lambda is then never reached;
    // the invalid-result case expects this 0.
    uint32_t result = 0;
    const std::optional<HostAbort> abort = Raised([&] { result = Compare({5, 5, 5, 5}, image, true, kPageWords); });
    EXPECT_EQ(abort ? abort->message : "", c.message ? c.message : "");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(TraceFrom(lines), c.trace);
    Sm().StickBusy(false);
    Sm().ForceCompareResult(0);
    api_->SM_ResetSwitchMask();
  }
}

// The three ways of placing the second page are a buffer of its own, the upper half of buffer 0
// and the halves of the stream buffer. Both bus widths run on each, because the offset of the
// second page depends on them.
TEST_F(SmDriverTest, PagesAlternateBetweenTheBuffers) {
  struct Case {
    const char* what;
    uint32_t version, revision, bus_width;
  } cases[] = {
      {"x16, two buffers", 0xF116, 4, 16},
      {"x8, two buffers", 0xF111, 5, 8},
      {"x16, upper half of buffer 0", 0xF110, 3, 16},
      {"x8, upper half of buffer 0", 0xF110, 3, 8},
      {"x16, the stream buffer's halves", 0xF117, 0, 16},
      {"x8, the stream buffer's halves", 0xF112, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quick(SmProgrammer(c.bus_width, c.version, c.revision));
    Geometry(c.bus_width);
    Hand();
    // Page n+1 goes into the idle buffer while page n programs, as the engine does it.
    std::vector<std::vector<uint8_t>> images;
    for (uint32_t n = 0; n < 6; ++n) images.push_back(Image(c.bus_width, kPageWords, 11 * n + 1));
    uint32_t address[5] = {};
    for (uint32_t n = 0; n < 6; ++n) {
      const bool s = n & 1;
      // The multiplication copies the row into the four DUT bytes: n = 3 gives 0x0B0B0B0B, row 11,
      // which is block 1, page 3.
      address[2] = (n + 8) * 0x01010101u;
      api_->SM_SetNandAddr(address, s);
      api_->CopyData2BRAM(images[n].data(), s, kPageWords * c.bus_width / 8);
      // The result collected here belongs to page n - 1, which was running while page n was
      // loaded. It must be fetched before the next start, and page 0 has no predecessor. If the
      // two buffers overlapped, the load would spoil the running page and the comparison of the
      // chips below would show it.
      if (n > 0) {
        ASSERT_EQ(api_->SM_ProgData_GetResult(), 0u);
      }
      api_->SM_DataWriteBuff8(kPageWords, s);
    }
    ASSERT_EQ(api_->SM_ProgData_GetResult(), 0u);
    for (uint32_t n = 0; n < 6; ++n) {
      for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(ChipOfDut(d).PeekPage(1, n), Words(c.bus_width, images[n])) << n;
    }
    // And compares the same way.
    for (uint32_t n = 0; n < 6; ++n) {
      const bool s = n & 1;
      address[2] = (n + 8) * 0x01010101u;
      api_->SM_SetNandAddr(address, s);
      // Page 4 is compared against the image of page 5, so one mismatch is planted in the middle
      // of the sequence. Its result arrives one turn later, at n = 5, as 0xF for the four DUTs;
      // page 5 itself matches, and the call after the loop returns 0.
      api_->CopyData2BRAM(images[n ^ (n == 4 ? 1 : 0)].data(), s, kPageWords * c.bus_width / 8);
      if (n > 0) {
        EXPECT_EQ(api_->SM_VerData_GetResult(), n == 5 ? 0xFu : 0u) << n;
      }
      api_->SM_DataCompareBuff8(kPageWords, s, true);
    }
    EXPECT_EQ(api_->SM_VerData_GetResult(), 0u);
    api_->SM_ResetSwitchMask();
  }
}

// Bytes are packed with the first one in the top byte of the word, and a last partial word is
// filled with 0xFF, the erased state of NAND. Five bytes give 0x11223344 and 0x55FFFFFF.
TEST_F(SmDriverTest, CopyData2BRAMKeepsTheBytesInOrder) {
  NANDHardwareAPI& api = Quick(SmProgrammer(16, 0xF116, 4));
  const uint8_t data[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  struct Case {
    uint32_t bytes;
    bool second;
    std::vector<uint32_t> words;
  } cases[] = {
      {3, false, {0x112233FF, 0}},
      {4, true, {0x11223344, 0}},
      {5, false, {0x11223344, 0x55FFFFFF}},
      {7, true, {0x11223344, 0x556677FF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const BusAddr at = c.second ? addr::kPageBuffer1 : addr::kPageBuffer0;
    // Zeroed first, so that a second word still 0 after three or four bytes shows that the copy
    // did not write beyond the last word it needed.
    for (uint32_t k = 0; k < 2; ++k) bus::Write32(at + 4 * k, 0);
    api.CopyData2BRAM(data, c.second, c.bytes);
    for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(bus::Read32(at + 4 * k), c.words[k]) << k;
  }
}

TEST_F(SmDriverTest, BitErrorsBySector) {
  using Flips = std::vector<std::pair<uint32_t, uint16_t>>;  // a word and its flipped bits
  // Eighteen words of 16 flipped bits make 288 errors in sector 0, more than a byte can hold, so
  // the count must stop at 255 and not wrap to 32.
  Flips ones;
  for (uint32_t w = 0; w < 18; ++w) ones.emplace_back(w, 0xFFFF);
  Flips later;
  for (uint32_t w = 100; w < 118; ++w) later.emplace_back(w, 0xFFFF);
  struct Case {
    const char* what;
    uint32_t version;
    uint32_t bus_width, main_words, spare_words;  // of the chips
    uint32_t page_words;                          // the driver's geometry
    // Structure 0 cuts the page into 528-byte sectors, 264 words on x16, so word 300 counts in row
    // 1. Structure 1 uses 512-byte main sectors and adds each 16-byte spare unit to the row of its
    // number: on x16 word 1050 is 26 words, or 52 bytes, into the spare area and counts in row 3.
    // On the chip with 512 main bytes, word 780 falls in spare unit 16, past the last row 15, and
    // reaches only the total.
    uint8_t per_sector, structure;
    Flips dut0, dut1;
    uint32_t status0;                                // DUT 0's bit errors
    std::vector<std::pair<uint32_t, uint8_t>> rows;  // DUT 0's nonzero rows
    uint8_t dut1_row0;
  } cases[] = {
      {"528-byte sectors", 0xF116, 16, 1024, 32, 1056, 2, 0, {{300, 0x7}, {10, 0x1}}, {{0, 0x3}}, 4,
       {{0, 1}, {1, 3}}, 2},
      {"x8, a spare unit", 0xF116, 8, 2048, 64, 2112, 2, 1, {{2060, 0x3}, {600, 0x1}}, {{0, 0x3}}, 3,
       {{0, 2}, {1, 1}}, 2},
      {"x16, spare units", 0xF117, 16, 1024, 32, 1056, 2, 1, {{1030, 0x1}, {1050, 0x3}}, {{0, 0x3}}, 3,
       {{0, 1}, {3, 2}}, 2},
      {"a record past the page", 0xF116, 16, 1024, 32, 1000, 2, 0, {{1010, 0x3}, {5, 0x1}}, {{0, 0x3}}, 3,
       {{0, 1}}, 2},
      {"a spare row past 16", 0xF116, 8, 512, 300, 812, 2, 1, {{780, 0x1}, {0, 0x1}}, {{0, 0x3}}, 2, {{0, 1}}, 2},
      {"a sector saturates at 255", 0xF116, 16, 1024, 32, 1056, 2, 0, ones, later, 255, {{0, 255}}, 240},
      {"no allowance per sector", 0xF116, 16, 1024, 32, 1056, 0, 0, {{300, 0x7}}, {{0, 0x3}}, 3, {}, 0},
      {"no record buffer", 0xF110, 16, 1024, 32, 1056, 2, 0, {{300, 0x7}}, {{0, 0x3}}, 3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ProgrammerConfig config = SmProgrammer(c.bus_width, c.version, 5);
    for (auto& socket : config.sockets) {
      socket->geometry.main_words = c.main_words;
      socket->geometry.spare_words = c.spare_words;
    }
    NANDHardwareAPI& api = Quick(config);
    const uint32_t words = c.main_words + c.spare_words;
    // The driver's page length can be shorter than the chip's: with 1000 words the error at word
    // 1010 gets no row, yet the total in the status still includes it.
    Geometry(c.bus_width, c.page_words);
    api.m_ErrBitsAllowedPerSector = c.per_sector;
    api.m_SectorStructure = c.structure;
    // Zeros against the chips' pages: DUT 2's socket goes off before the report, DUT 3
    // is clean.
    for (uint32_t d = 0; d < 4; ++d) {
      std::vector<uint16_t> page(words, 0);
      // The compare runs against zeros, so each bit set in a page is one bit error. DUTs 0 and 1
      // take their flips from the case, the others start from an empty list.
      for (const auto& [w, bits] : d == 0 ? c.dut0 : d == 1 ? c.dut1 : Flips{}) page[w] = bits;
      if (d == 2) page[3] = 0x1;
      ChipOfDut(d).PokePage(0, 0, page);
    }
    Hand();
    const std::vector<uint8_t> zeros(words * c.bus_width / 8, 0);
    EXPECT_EQ(Compare({0, 0, 0, 0}, zeros, false, words), 0x7u);
    // DUT 2 has failed the compare, as the 0x7 shows, but its socket is off when the report is
    // made, so its column in the table must stay 0.
    Host().SocketStateSet(sim::kSocketOff, sim::SocketOfDut(2));
    uint8_t errs[16][4] = {};
    const uint32_t status = api.GetBitErrStatus(errs, static_cast<uint16_t>(c.main_words * c.bus_width / 8));
    // DUT 0's count is the lowest field of the status, read here as four bits on 0xF110 and as
    // eight on the other versions.
    EXPECT_EQ(c.version == 0xF110 ? (status & 0xF) : (status & 0xFF), c.status0);
    uint8_t expected[16][4] = {};
    for (const auto& [row, n] : c.rows) expected[row][0] = n;
    expected[0][1] = c.dut1_row0;
    for (uint32_t r = 0; r < 16; ++r)
      for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(errs[r][d], expected[r][d]) << "row " << r << " DUT " << d;
    api.SM_ResetSwitchMask();
  }
}

TEST_F(SmDriverTest, TheBusIsHandedOverAndTakenBack) {
  NANDHardwareAPI& api = Quick(SmProgrammer(16, 0xF116, 4));
  Geometry(16);
  bus::Write32(smr::kMassStorageControl, 0x12345678);
  api.SM_SetSwitchMask(2, 1);
  EXPECT_EQ(bus::Read32(smr::kDataMask), 0xFFFFu);
  EXPECT_EQ(bus::Read32(smr::kPinFlags), api.m_PinFlags);
  EXPECT_EQ(bus::Read32(smr::kStrobeFlags), api.m_StrobeKinds);
  EXPECT_EQ(bus::Read32(smr::kControl), kCtrlDataInput1);
  // Bit 31 is added and the rest of the register survives: 0x12345678 becomes 0x92345678. The call
  // with (0, 0) takes the same bit away again.
  EXPECT_EQ(bus::Read32(smr::kMassStorageControl), 0x92345678u);
  api.SM_SetSwitchMask(0, 0);
  EXPECT_EQ(bus::Read32(smr::kControl), 0u);
  EXPECT_EQ(bus::Read32(smr::kMassStorageControl), 0x12345678u);

  // Selections out of range raise. The limits differ: SM_SetSwitchMask accepts 2 as its first
  // argument and refuses 3, while ZK_DataInputSel refuses 2 already.
  for (const auto& call : std::vector<std::function<void()>>{[&] { api.ZK_DataInputSel(2); },
                                                               [&] { api.ZK_SetBRAM_Mux(1); },
                                                               [&] { api.SM_SetSwitchMask(3, 1); }}) {
    const std::optional<HostAbort> abort = Raised(call);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ASSERT);
    EXPECT_EQ(abort->message, "assert failed: false");
  }
  api.SM_ResetSwitchMask();
  EXPECT_EQ(bus::Read32(smr::kDataMask), 0u);
  EXPECT_EQ(bus::Read32(smr::kPinFlags), 0u);
  EXPECT_EQ(bus::Read32(smr::kStrobeFlags), 0u);

  // Power-down's reset of the stream: wrap off, 16 pages per load, the bus back.
  bus::Write32(smr::kMassStorageControl, 0xFFFFFFFF);
  api.SM_SetSwitchMask(2, 0);
  api.ZK_Reset();
  // From all ones, bits 31 to 28 and bit 23 end up cleared and the others are kept. The mask
  // 0xC0000000 names the two bus bits, which 0x0F7FFFFF already has at 0.
  EXPECT_EQ(bus::Read32(smr::kMassStorageControl), 0x0F7FFFFFu & ~0xC0000000u);
  EXPECT_EQ(bus::Read32(smr::kDataMask), 0u);
}

TEST_F(SmDriverTest, DefaultsAreSetAndChecked) {
  NANDHardwareAPI& api = Quick(SmProgrammer(16, 0xF111, 5));
  for (BusAddr r : {smr::kConfig, smr::kLength, smr::kDataMask, smr::kPinFlags, smr::kStrobeFlags, addr::kPinRouting})
    bus::Write32(r, 0x5A5A);
  // Bit 14 must go while 0x0024 stays, so the defaults have to change this register by bits and
  // not overwrite it.
  bus::Write16(addr::FpgaReg(5), 0x4024);
  api.SetFPGADefaults();
  for (BusAddr r : {smr::kConfig, smr::kLength, smr::kDataMask, smr::kPinFlags, smr::kStrobeFlags, addr::kPinRouting})
    EXPECT_EQ(bus::Read32(r), 0u) << std::hex << r;
  EXPECT_EQ(bus::Read16(addr::FpgaReg(5)), 0x0024);  // external pins off

  // The defaults are read back after writing, so a bit that stays at 1 is reported instead of
  // being carried into later work.
  Regs().StickBits(smr::kStrobeFlags, 0x100, true);
  const std::optional<HostAbort> abort = Raised([&] { api.SetFPGADefaults(); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ASSERT);
  EXPECT_EQ(abort->message, "SetFPGADefaults: Register reset fail");
  Regs().StickBits(smr::kStrobeFlags, 0, false);
}

TEST_F(SmDriverTest, DeleteObjGivesTheBusBackAndResetsTheMachine) {
  Quick(SmProgrammer(16));
  Geometry(16);
  Hand();
  // Leaves a program started and its result uncollected, so DeleteObj has a running machine to
  // reset. The read keeps the data-input bit set by Hand.
  bus::Write32(smr::kControl, bus::Read32(smr::kControl) | kCtrlProgram);
  api_->DeleteObj();
  // The object is gone after DeleteObj, so the pointer is dropped before the fixture's TearDown
  // could use it.
  api_ = nullptr;
  EXPECT_EQ(bus::Read32(smr::kDataMask), 0u);
  EXPECT_EQ(bus::Read32(smr::kControl), 0u);
  EXPECT_EQ(bus::Read32(smr::kLength), 0u);
  EXPECT_EQ(bus::Read32(smr::kMassStorageControl) & 0xC0000000u, 0u);
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
}

// The allowance may be 0 to 255 and the structure 0 or 1; a setting that is absent reads as 0.
// Each refused case has one bad value beside a good one, so the message can come from one check
// alone.
TEST_F(SmDriverTest, BitErrorSettingsAreRead) {
  struct Case {
    std::optional<uint32_t> per_sector, structure;
    const char* message;  // null: accepted
  } cases[] = {
      {std::nullopt, std::nullopt, nullptr},
      {255, 1, nullptr},
      {256, 0, "Unexpected setting for Error bits allowed per sector"},
      {3, 2, "Unexpected setting for Error bits sector structure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.message ? c.message : "accepted"));
    sim::ProgrammerConfig config;
    if (c.per_sector) config.host.values["Error bits allowed per sector"] = *c.per_sector;
    if (c.structure) config.host.values["Error bits sector structure"] = *c.structure;
    Build(config);
    api_ = NANDHardwareAPI::CreateObj();
    // The settings are read in Initialize, so the object is created first and just this call is
    // expected to raise, with ERR_RUNTIME where the register checks above use ERR_ASSERT.
    const std::optional<HostAbort> abort = Raised([&] { api_->Initialize(&Host(), false); });
    EXPECT_EQ(abort ? abort->message : "", c.message ? c.message : "");
    if (abort) {
      EXPECT_EQ(abort->code, ERR_RUNTIME);
      continue;
    }
    EXPECT_EQ(api_->m_ErrBitsAllowedPerSector, c.per_sector.value_or(0));
    EXPECT_EQ(api_->m_SectorStructure, c.structure.value_or(0));
  }
}

}  // namespace
}  // namespace fpga_test
