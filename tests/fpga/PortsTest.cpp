// The processor-driven path against real chip models: ports, per-DUT registers, wiring,
// page writes and the compares.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "FpgaFixture.h"
#include "bus/Cpu.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace fpga_test {
namespace {

using Words4 = std::array<uint16_t, 4>;

class PortsTest : public FpgaTest {
 protected:
  // Registers 13 to 16 hold what DUTs 0 to 3 gave at the last port read. A DUT that was inactive,
  // not enabled or without a chip shows 0xFFFF.
  Words4 ReadBacks() {
    Words4 out{};
    for (uint32_t d = 0; d < 4; ++d) out[d] = bus::Read16(addr::FpgaReg(13 + d));
    return out;
  }
  // Page `row` of DUT d, as the dump holds it.
  std::string DumpedPage(uint32_t dut, uint32_t row) {
    std::ostringstream out;
    // Dumps just enough whole blocks, of 8 pages each, to reach the row, then cuts the page out.
    // Row 1 needs one block; row 8 would need two.
    ChipOfDut(dut).SaveDump(out, 1 + row / 8);
    const sim::nand::Chip& chip = ChipOfDut(dut);
    return out.str().substr(row * chip.PageBytes(), chip.PageBytes());
  }
};

// Result bit d is set when an active DUT's data differs from the compare value in a bit the mask
// leaves at 0. With compare 0 and mask 0x00FF, 0x002C and 0x00EC pass, while the empty socket's
// 0xFFFF still differs in its high byte, so the result is 0x4. An inactive DUT never counts as a
// mismatch.
TEST_F(PortsTest, GangReadsLatchEveryActiveDutAndAnswerTheMismatches) {
  // DUT 0 answers 0x2C, DUT 1 0xEC, DUT 2's socket is empty, DUT 3 answers 0x01.
  struct Case {
    const char* what;
    uint32_t bus_width;
    uint16_t active;
    bool ce_high;
    uint16_t compare, mask;
    bool per_socket;
    Words4 dut_data;
    uint16_t result;
    Words4 read_back;
  } cases[] = {
      {"all active", 16, 0xF, false, 0x2C, 0, false, {}, 0xE, {0x2C, 0xEC, 0xFFFF, 0x01}},
      {"DUTs 0 and 1", 16, 0x3, false, 0xEC, 0, false, {}, 0x1, {0x2C, 0xEC, 0xFFFF, 0xFFFF}},
      {"none active", 16, 0x0, false, 0x2C, 0, false, {}, 0x0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"chips not enabled", 16, 0xB, true, 0x2C, 0, false, {}, 0xB, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"mask over the low byte", 16, 0xF, false, 0x0000, 0x00FF, false, {}, 0x4, {0x2C, 0xEC, 0xFFFF, 0x01}},
      {"per-socket values", 16, 0xB, false, 0x2C, 0, true, {0x2C, 0xEC, 0, 0x55}, 0x8, {0x2C, 0xEC, 0xFFFF, 0x01}},
      {"x8 under mask 0xFF00", 8, 0xB, false, 0x2C, 0xFF00, false, {}, 0xA, {0xFF2C, 0xFFEC, 0xFFFF, 0xFF01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ProgrammerConfig config;
    config.adapter.bus_width = c.bus_width;
    // Sockets count against the DUTs: index 0 is socket 1 and DUT 3, index 2 is DUT 1, index 3 is
    // DUT 0. Index 1, DUT 2, stays empty.
    config.sockets[0] = SmallChip(c.bus_width, 0x01);
    config.sockets[2] = SmallChip(c.bus_width, 0xEC);
    config.sockets[3] = SmallChip(c.bus_width, 0x2C);
    Build(config);
    Ready();
    ReadId();
    // Narrowed only after ReadId, so that every chip is in ID mode. A chip that then gives no data
    // is silent because of this mask or its chip enable, not because it missed the command.
    LM_Phapi::SetGangSktMode(c.active);
    if (c.ce_high) api_->PinSet(kCe, PIN_HIGH);
    for (uint32_t d = 0; d < 4; ++d) bus::Write16(addr::FpgaReg(d), c.dut_data[d]);
    // With this bit set, registers 0 to 3 replace the common compare value, one per DUT. In that
    // case DUT 3 answers 0x01 against its 0x55 and is the only mismatch, 0x8.
    if (c.per_socket) bus::Write16(addr::FpgaReg(26), 0x8);
    bus::Write16(addr::kCompareData, c.compare);
    bus::Write16(addr::kCompareMask, c.mask);
    std::array<uint64_t, 4> ids{};
    for (uint32_t d : {0u, 1u, 3u}) ids[d] = ChipOfDut(d).counters().id_reads;

    EXPECT_EQ(bus::Read16(addr::kGangPort), c.result);
    EXPECT_EQ(ReadBacks(), c.read_back);
    // One read strobe on each active, enabled chip.
    for (uint32_t d : {0u, 1u, 3u})
      EXPECT_EQ(ChipOfDut(d).counters().id_reads - ids[d], (c.active >> d & 1) && !c.ce_high ? 1u : 0u) << d;
  }
}

// The one-socket port and the set of active DUTs are separate settings. The port answers for the
// DUT it names, while the read-back registers follow the active set.
TEST_F(PortsTest, OneSocketReadAnswersTheNamedDut) {
  sim::ProgrammerConfig config;
  const uint8_t makers[] = {0x01, 0x98, 0xEC, 0x2C};  // sockets 1-4
  for (uint32_t s = 0; s < 4; ++s) config.sockets[s] = SmallChip(16, makers[s]);
  Build(config);
  Ready();
  ReadId();
  LM_Phapi::SetSingleSktMode(2);  // DUT 1
  EXPECT_EQ(bus::Read16(addr::kSinglePort), 0xEC);
  EXPECT_EQ(ReadBacks(), (Words4{0xFFFF, 0xEC, 0xFFFF, 0xFFFF}));
  // DUT 2's first ID byte, while the port names DUT 1, which is off the ports.
  LM_Phapi::SetGangSktMode(0x4);
  EXPECT_EQ(bus::Read16(addr::kSinglePort), 0xFFFF);
  // DUT 2 still gives its first ID byte, because the read before strobed DUT 1 alone and did not
  // move DUT 2 on.
  EXPECT_EQ(ReadBacks(), (Words4{0xFFFF, 0xFFFF, 0x98, 0xFFFF}));
}

TEST_F(PortsTest, StatusPollsFollowTheBusyChip) {
  Build(FourChips(16));
  Ready();
  Command(0x60);
  // An erase takes the two row cycles without a column. Row 0x10 is 16, and with 8 pages per block
  // that is block 2.
  Address({0x10, 0x00});  // block 2
  const sim::clock::Nanos t0 = sim::clock::Now();
  Command(0xD0);
  Command(0x70);
  bus::Write16(addr::kCompareData, 0x40);
  // The mask leaves bit 6 alone to be compared, and the compare value wants it set. A busy chip
  // therefore shows as a mismatch, and the port reads 0 once all four are ready.
  bus::Write16(addr::kCompareMask, 0xFFBF);  // ready only
  EXPECT_EQ(bus::Read16(addr::kGangPort), 0xF);
  uint32_t polls = 1;
  while (bus::Read16(addr::kGangPort) != 0 && polls < 100000) ++polls;
  const sim::clock::Nanos busy = SmallChip(16).timings.t_bers, took = sim::clock::Now() - t0;
  EXPECT_GE(took, busy);
  // The clock starts before the confirm command, so the time can't be shorter than the erase.
  // Polling sees the end only at its next read, hence the few accesses of slack.
  EXPECT_LE(took, busy + 4 * sim::clock::FpgaAccessCost());
  EXPECT_EQ(ReadBacks(), (Words4{0xE0, 0xE0, 0xE0, 0xE0}));
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(ChipOfDut(d).counters().blocks_erased, 1u);
}

TEST_F(PortsTest, AddrWriteSetGivesEveryDutItsOwnRow) {
  Build(FourChips(16));
  Ready();
  bus::Write16(addr::FpgaReg(7), 0x0010);  // a bit of no DUT
  const std::vector<uint8_t> image = Image(16, kPageWords);
  const std::array<uint16_t, 4> rows{3, 9, 17, 30};
  Command(0x80);
  Address({0, 0});
  // This sends the low row byte, a different one per DUT, and the Address call after it sends the
  // high byte, 0 for all. The rows must therefore stay below 256. Row 30, for example, is block 3,
  // page 6.
  api_->AddrWriteSet(rows.data());
  Address({0});
  api_->DataWriteBuff16(image.data(), kPageWords);
  Command(0x10);
  WaitReady();
  // AddrWriteSet uses register 7 to switch the DUTs to their own data and must put back what it
  // found, including bits that belong to no DUT. Registers 0 to 3 end at 0.
  EXPECT_EQ(bus::Read16(addr::FpgaReg(7)), 0x0010);
  for (uint32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(bus::Read16(addr::FpgaReg(d)), 0) << d;
    EXPECT_EQ(ChipOfDut(d).PeekPage(rows[d] / 8, rows[d] % 8), Words(16, image)) << d;
    EXPECT_EQ(ChipOfDut(d).counters().pages_programmed, 1u) << d;
  }
}

TEST_F(PortsTest, ASocketTheHostSwitchedOffSeesNoCycle) {
  Build(FourChips(16));
  Ready();
  Host().SocketStateSet(sim::kSocketOff, 3);  // DUT 1
  const uint64_t before = Cycles(1);
  const std::vector<uint8_t> image = Image(16, kPageWords);
  ProgramPage(5, image.data(), kPageWords, 16);
  EXPECT_EQ(Cycles(1), before);
  EXPECT_EQ(ChipOfDut(1).counters().pages_programmed, 0u);
  EXPECT_EQ(ChipOfDut(0).counters().pages_programmed, 1u);
  // Back on, it takes part again.
  Host().SocketStateSet(sim::kSocketOn, 3);
  // Another row than before, since the other three chips have already programmed row 5 and a NAND
  // page is not programmed twice without an erase.
  ProgramPage(6, image.data(), kPageWords, 16);
  EXPECT_EQ(ChipOfDut(1).PeekPage(0, 6), Words(16, image));
}

// Odd offsets and counts make the driver deal with unaligned starts and with leftovers at the end
// of its transfers. Each case writes a page, damages one chip's copy and compares it under three
// allowances.
TEST_F(PortsTest, PageWritesAndComparesAtAnyAlignment) {
  struct Case {
    uint32_t bus_width, offset, elements;
  } cases[] = {
      {16, 0, kPageWords}, {16, 1, kPageWords}, {16, 2, kPageWords - 1}, {16, 0, kPageWords - 3},
      {8, 0, kPageWords},  {8, 3, kPageWords},  {8, 0, kPageWords - 2},
  };
  constexpr uint32_t kFlipped = 37;       // DUT 1's element with 3 wrong bits in D7-D0
  constexpr uint16_t kFlips = 0x0007;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x" << c.bus_width << " offset " << c.offset << " count " << c.elements);
    Build(FourChips(c.bus_width));
    Ready();
    if (c.bus_width == 8) bus::Write16(addr::kCompareMask, 0xFF00);  // D15-D8 are not driven
    const std::vector<uint8_t> image = Image(c.bus_width, c.elements);
    // Aligned to 8, so that the offset alone decides the alignment of the data. The 8 spare bytes
    // leave room for the largest offset, 3.
    alignas(8) uint8_t buffer[2 * kPageWords + 8];
    std::copy(image.begin(), image.end(), buffer + c.offset);
    const uint8_t* data = buffer + c.offset;
    ProgramPage(1, data, c.elements, c.bus_width);

    // The dump holds the image, then the erased rest of the page.
    std::string expected(image.begin(), image.end());
    expected.resize(ChipOfDut(0).PageBytes(), '\xFF');
    for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(DumpedPage(d, 1), expected) << d;

    std::vector<uint16_t> bad = ChipOfDut(1).PeekPage(0, 1);
    bad[kFlipped] ^= kFlips;
    // Changes the stored page directly, without bus cycles, so the driver has no part in the
    // damage. The XOR guarantees exactly three wrong bits whatever the image holds there.
    ChipOfDut(1).PokePage(0, 1, bad);
    const bool x8 = c.bus_width == 8;
    // A compare reads the page out of the chips, so each of the three needs the page loaded and
    // the read position set back to its start.
    ReadPage(1);
    EXPECT_EQ(x8 ? api_->DataCompareBuff8(data, c.elements) : api_->DataCompareBuff16(data, c.elements), 0x2u);
    // The 7s mark entries that must stay untouched, as those of the DUTs that pass do.
    std::array<uint32_t, 4> records{7, 7, 7, 7};
    ReadPage(1);
    EXPECT_EQ(x8 ? api_->DataCompareBuff8(data, c.elements, 2, records.data())
                 : api_->DataCompareBuff16(data, c.elements, 2, records.data()),
              0x2u);
    // A record holds the element in its low bits and the count of wrong bits from bit 24 up: 37
    // with 3 bits is 0x03000025. Three bits exceed an allowance of 2 and fit one of 3, so the next
    // compare answers 0.
    EXPECT_EQ(records, (std::array<uint32_t, 4>{7, kFlipped | 3u << 24, 7, 7}));
    ReadPage(1);
    EXPECT_EQ(x8 ? api_->DataCompareBuff8(data, c.elements, 3, records.data())
                 : api_->DataCompareBuff16(data, c.elements, 3, records.data()),
              0u);
  }
}

// Wrong bits add up over the page for each DUT, and a DUT fails at the element where its sum first
// exceeds the allowance. With 3 allowed, 2 bits at element 5 pass, and 2 more at element 9 make 4,
// so the record is 9 with count 4. Later errors of a failed DUT leave its record alone, as DUT 1's
// element 10 shows.
TEST_F(PortsTest, CountingCompareStopsAtTheAllowance) {
  struct Flip {
    uint32_t dut, element;
    uint16_t bits;
  };
  struct Case {
    const char* what;
    int allowed;
    std::vector<Flip> flips;
    uint32_t result;
    std::array<uint32_t, 4> records;  // 0xEE: left as it was
  } cases[] = {
      {"2 + 2 bits over 3", 3, {{2, 5, 0x0003}, {2, 9, 0x0300}}, 0x4, {0xEE, 0xEE, 9 | 4u << 24, 0xEE}},
      {"within the allowance", 4, {{0, 0, 0x000F}, {3, 71, 0x8001}}, 0x0, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"first failure only", 1, {{1, 2, 0x0003}, {1, 10, 0x00FF}, {0, 70, 0xFFFF}}, 0x3,
       {70 | 16u << 24, 2 | 2u << 24, 0xEE, 0xEE}},
      {"a count past 255", 300, {}, 0x8, {0xEE, 0xEE, 0xEE, 18 | 255u << 24}},
  };
  // Sixteen wrong bits in each of 20 elements. After element 17 the sum is 288, after element 18
  // it is 304 and over 300. The record has 8 bits for the count, so it holds 255.
  for (uint32_t i = 0; i < 20; ++i) cases[3].flips.push_back({3, i, 0xFFFF});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(FourChips(16));
    Ready();
    const std::vector<uint8_t> image = Image(16, kPageWords, 0x41);
    ProgramPage(2, image.data(), kPageWords, 16);
    for (const Flip& f : c.flips) {
      std::vector<uint16_t> words = ChipOfDut(f.dut).PeekPage(0, 2);
      words[f.element] ^= f.bits;
      ChipOfDut(f.dut).PokePage(0, 2, words);
    }
    ReadPage(2);
    std::array<uint32_t, 4> records{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(api_->DataCompareBuff16(image.data(), kPageWords, c.allowed, records.data()), c.result);
    EXPECT_EQ(records, c.records);
    // Without records the same answer.
    ReadPage(2);
    EXPECT_EQ(api_->DataCompareBuff16(image.data(), kPageWords, c.allowed, nullptr), c.result);
  }
}

TEST_F(PortsTest, PerSocketPageForSomeDutsOnly) {
  // Socket 1 (DUT 3) was switched off by the host; socket 3 (DUT 1) goes off around one
  // page; DUTs 0 and 2 take their own data through their registers.
  Build(FourChips(16));
  Ready();
  Host().SocketStateSet(sim::kSocketOff, 1);
  const std::vector<uint8_t> mine[4] = {Image(16, kPageWords, 1), Image(16, kPageWords, 2),
                                        Image(16, kPageWords, 3), Image(16, kPageWords, 4)};
  const uint64_t off1 = Cycles(1), off3 = Cycles(3);
  Host().SocketStateSet(sim::kSocketOff, 3);
  Command(0x80);
  PageAddress(12);
  const uint16_t select = bus::Read16(addr::FpgaReg(7));
  // With register 7 set, a write to the gang port sends each DUT the value in its own register,
  // and the value written to the port is only the trigger. The four registers are therefore filled
  // before every strobe.
  bus::Write16(addr::FpgaReg(7), 0xFFFF);
  for (uint32_t i = 0; i < kPageWords; ++i) {
    for (uint32_t d = 0; d < 4; ++d) bus::Write16(addr::FpgaReg(d), LoadBE16(&mine[d][2 * i]));
    bus::Write16(addr::kGangPort, 0);
  }
  // Put back before the next command; otherwise 0x10 would be replaced by the data still in the
  // DUT registers.
  bus::Write16(addr::FpgaReg(7), select);
  Command(0x10);
  WaitReady();
  Host().SocketStateSet(sim::kSocketOn, 3);
  EXPECT_EQ(ChipOfDut(0).PeekPage(1, 4), Words(16, mine[0]));
  EXPECT_EQ(ChipOfDut(2).PeekPage(1, 4), Words(16, mine[2]));
  EXPECT_EQ(Cycles(1), off1);
  EXPECT_EQ(Cycles(3), off3);
  // Row 12 lies in block 1, page 4, so an erased block 1 shows that the two switched-off chips
  // took no data.
  EXPECT_TRUE(ChipOfDut(1).BlockErased(1));
  EXPECT_TRUE(ChipOfDut(3).BlockErased(1));
}

TEST_F(PortsTest, AMissingChipFailsUntilTheHostSwitchesItOff) {
  sim::ProgrammerConfig config = FourChips(16);
  config.sockets[1].reset();  // socket 2, DUT 2
  Build(config);
  Ready();
  ReadId();
  bus::Write16(addr::kCompareData, 0x2C);
  // The empty socket reads 0xFFFF, which differs from 0x2C, so DUT 2 sets bit 2.
  EXPECT_EQ(bus::Read16(addr::kGangPort), 0x4);
  Host().SocketStateSet(sim::kSocketOff, 2);
  // The read above moved the chips on by one ID byte, so the next one, 0xB1, is expected now.
  bus::Write16(addr::kCompareData, 0xB1);
  EXPECT_EQ(bus::Read16(addr::kGangPort), 0x0);
  EXPECT_EQ(ReadBacks(), (Words4{0xB1, 0xB1, 0xFFFF, 0xB1}));
}

TEST_F(PortsTest, LegacyDataPinsDriveTheBusWithoutAStrobe) {
  sim::ProgrammerConfig config = FourChips(16);
  config.adapter = {PIN_LEGACY_CLE, PIN_LEGACY_ALE, 16};
  Build(config);
  NANDHardwareAPI& api = Driver(true);
  api.InitPins(kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
  PowerUp();
  // Chip enables from the control register: the cycles reach the chips.
  ReadId();
  bus::Write16(addr::kCompareData, 0x2C);
  EXPECT_EQ(bus::Read16(addr::kGangPort), 0);
  EXPECT_EQ(ReadBacks(), (Words4{0x2C, 0x2C, 0x2C, 0x2C}));

  std::array<uint64_t, 4> before{};
  for (uint32_t d = 0; d < 4; ++d) before[d] = Cycles(d);
  // The data pins are driven through control registers and no strobe follows, so the chips' cycle
  // counts must not move.
  api.SetDataPins(0x5A, true);
  api.SetDataPins(0, false);
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(Cycles(d), before[d]) << d;
  EXPECT_EQ(bus::Read32(addr::FpgaReg(4)) & 0x40, 0x40u);
  EXPECT_EQ(bus::Read32(addr::FpgaReg(8)) & 0x40, 0u);
  // Chip enables high: no chip answers.
  api.PinSet(kCe, PIN_HIGH);
  // Clears by hand the bit that SetDataPins left set in the control register, before the port is
  // read again. The other bits, the chip enables among them, keep their values.
  bus::Write32(addr::FpgaReg(4), bus::Read32(addr::FpgaReg(4)) & ~0x40u);
  EXPECT_EQ(bus::Read16(addr::kGangPort), 0xF);
  EXPECT_EQ(ReadBacks(), (Words4{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));

  // Off legacy mode SetDataPins touches nothing.
  Build(FourChips(16));
  NANDHardwareAPI& plain = Ready();
  // Counts every bus access, so an equal number proves that neither call so much as read a
  // register.
  const uint64_t accesses = sim::TotalAccesses();
  plain.SetDataPins(0x5A, true);
  plain.SetDataPins(0, false);
  EXPECT_EQ(sim::TotalAccesses(), accesses);
}

TEST_F(PortsTest, AddressCyclesUnderIrqGuardAreLoggedMasked) {
  sim::ProgrammerConfig config = FourChips(16);
  Build(config);
  Ready();
  Command(0x00);
  {
    // Three of the four address cycles run while the guard lives and the fourth after its end. The
    // chip's log must show that border exactly there, as three masked entries and one that is not.
    IrqGuard masked;
    Address({0, 0, 4});
  }
  Address({0});
  Command(0x30);
  WaitReady();
  std::vector<bool> seen;
  for (const sim::nand::LogEntry& e : ChipOfDut(2).log())
    if (e.kind == sim::nand::CycleKind::kAddress) seen.push_back(e.masked);
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
}

TEST_F(PortsTest, ChipsFollowSuppliesWriteProtectAndChipEnable) {
  Build(FourChips(16));
  NANDHardwareAPI& api = Driver();
  api.InitPins(kCe, kWe, kOe, kAle, kCle);
  api.PinSet(kCe, PIN_LOW);
  // Reads the first ID byte of DUT 0, which the next line makes the named one. The command is sent
  // again each time, because a chip without supply or chip enable has not taken the earlier one.
  const auto id = [&] {
    ReadId();
    return bus::Read16(addr::kSinglePort);
  };
  LM_Phapi::SetSingleSktMode(1);
  EXPECT_EQ(id(), 0xFFFF);  // no supply
  Host().PowerSupply1Set(18, 1);
  // One supply is not enough; the chip answers once both are on.
  EXPECT_EQ(id(), 0xFFFF);
  Host().PowerSupply3Set(33, 1);
  EXPECT_EQ(id(), 0x2C);
  api.PinSet(kCe, PIN_HIGH);
  EXPECT_EQ(id(), 0xFFFF);
  api.PinSet(kCe, PIN_LOW);

  // WP# low: the status shows the chips protected.
  LM_Phapi::SetGangSktMode(0xF);
  for (const auto& [level, writable] : {std::pair{PIN_LOW, 0}, {PIN_HIGH, 0x80}}) {
    api.PinSet(PIN_WP, level);
    Command(0x70);
    // Read for its side effect: it latches each chip's status into the read-back registers. The
    // compare result itself is of no interest.
    bus::Read16(addr::kGangPort);
    for (uint16_t w : ReadBacks()) EXPECT_EQ(w & 0x80, writable);
  }

  // Every access costs the FPGA chip select's wait states.
  LM_Phapi::SetFPGAAccessWS(2);
  const sim::clock::Nanos t0 = sim::clock::Now();
  bus::Read16(addr::kGangPort);
  // With 2 wait states a single 16-bit read costs the base time plus twice the time per wait
  // state.
  EXPECT_EQ(sim::clock::Now() - t0, sim::clock::kBusAccessBase + 2 * sim::clock::kPerWaitState);
}

TEST_F(PortsTest, ModelRefusesWhatCannotBeBuilt) {
  // Each edit breaks one field. Pins 159 and 192 lie just outside 160 to 191, the pins of the 32
  // address lines, and the x8 chip in socket 2 does not match the x16 adapter.
  struct Case {
    const char* field;
    void (*edit)(sim::ProgrammerConfig&);
  } cases[] = {
      {"adapter.cle_pin", [](sim::ProgrammerConfig& c) { c.adapter.cle_pin = 159; }},
      {"adapter.ale_pin", [](sim::ProgrammerConfig& c) { c.adapter.ale_pin = 192; }},
      {"adapter.bus_width", [](sim::ProgrammerConfig& c) { c.adapter.bus_width = 32; }},
      {"socket2.geometry.bus_width", [](sim::ProgrammerConfig& c) { c.sockets[1] = SmallChip(8); }},
      {"socket4.geometry.blocks", [](sim::ProgrammerConfig& c) { c.sockets[3]->geometry.blocks = 0; }},
  };
  for (const Case& c : cases) {
    sim::ProgrammerConfig config = FourChips(16);
    c.edit(config);
    std::string field;
    try {
      sim::SimProgrammer p(config);
    } catch (const std::invalid_argument& e) {
      // The exception text starts with the field name and a colon. If nothing is thrown, field
      // stays empty and the comparison fails.
      field = std::string(e.what()).substr(0, std::string(e.what()).find(':'));
    }
    EXPECT_EQ(field, c.field);
  }
  // A constructor that throws runs no destructor of its own class, so this checks that a refused
  // programmer leaves no device on the bus.
  EXPECT_EQ(sim::DeviceAt(addr::kGangPort), nullptr);
}

TEST_F(PortsTest, RegistersAnswerTheirWidthsOnly) {
  Build(FourChips(16));
  bus::Write16(addr::FpgaReg(9), 0xABCD);
  // Register 9 keeps 8 bits, so the high byte of 0xABCD is dropped.
  EXPECT_EQ(bus::Read16(addr::FpgaReg(9)), 0x00CD);
  bus::Write32(addr::FpgaReg(27), 0x12345678);
  EXPECT_EQ(bus::Read32(addr::FpgaReg(27)), 0x12345678u);
  bus::Write32(addr::kPinRouting, 0x2C400000);
  EXPECT_EQ(bus::Read32(addr::kPinRouting), 0x2C400000u);
  bus::Write16(addr::kCompareMask, 0xFF00);
  EXPECT_EQ(bus::Read16(addr::kCompareMask), 0xFF00);
  // Taking the list also empties it. The valid accesses above must have left nothing, so the six
  // counted below come from the six bad accesses, one each.
  EXPECT_TRUE(sim::TakeContractViolations().empty());

  bus::Write16(addr::FpgaReg(13), 0);  // read-back registers are read-only
  bus::Write8(addr::kGangPort, 0);     // the ports answer 16-bit accesses only
  bus::Read8(addr::kGangPort + 1);
  bus::Read32(addr::kSinglePort);
  bus::Write16(addr::kSinglePort, 0);  // nothing writes the one-socket port
  bus::Read16(addr::kFpgaBase + 0x310);
  EXPECT_EQ(sim::TakeContractViolations().size(), 6u);
}

}  // namespace
}  // namespace fpga_test
