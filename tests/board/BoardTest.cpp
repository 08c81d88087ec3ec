// The controller board, the FPGA register skeleton and the programmer builder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "board/AddressMap.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "clock/Clock.h"
#include "contract/Contract.h"
#include "sim/SimProgrammer.h"

namespace {

namespace addr = sim::addr;

// The field an impossible configuration is refused for.
std::string RefusedField(const sim::ProgrammerConfig& c) {
  // The message is expected to start with the field's name and a colon. An empty result means that
  // the constructor accepted the configuration; the programmer is then destroyed at the end of the
  // try block.
  try {
    sim::SimProgrammer p(c);
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    return what.substr(0, what.find(':'));
  }
  return "";
}

TEST(ProgrammerTest, RefusesProgrammersThatCannotExist) {
  struct Case {
    const char* field;
    void (*edit)(sim::ProgrammerConfig&);
  } cases[] = {
      {"board.type", [](sim::ProgrammerConfig& c) { c.board.type = static_cast<sim::BoardType>(3); }},
      {"board.scy", [](sim::ProgrammerConfig& c) { c.board.scy = 16; }},
      {"board.br_low_bits", [](sim::ProgrammerConfig& c) { c.board.br_low_bits = 0x00100000; }},
      {"fpga.version", [](sim::ProgrammerConfig& c) { c.fpga.version = 0x10000; }},
      {"fpga.revision", [](sim::ProgrammerConfig& c) { c.fpga.revision = 256; }},
      {"report_stop_socket", [](sim::ProgrammerConfig& c) {
         // The socket number is tested together with the policy that uses it; sockets run from 1
         // to 4, so 5 is the first number above the range.
         c.host.report_policy = sim::ReportPolicy::kStopForSocket;
         c.host.report_stop_socket = 5;
       }},
  };
  for (const Case& c : cases) {
    // A fresh default for each case leaves its edit as the sole reason for a refusal.
    sim::ProgrammerConfig config;
    c.edit(config);
    EXPECT_EQ(RefusedField(config), c.field);
  }
  // Nothing of a refused programmer stays on the bus.
  EXPECT_EQ(sim::DeviceAt(addr::FpgaReg(6)), nullptr);
  EXPECT_EQ(sim::DeviceAt(addr::kBr3), nullptr);
  // The unedited default must be accepted, which also shows that the refused attempts do not block
  // a later programmer.
  EXPECT_EQ(RefusedField({}), "");
}

// Builds one programmer per board type and reads the bank registers back over the bus. The unknown
// type must show the FPGA base in neither bank, yet still apply the configured wait states.
TEST(BoardTest, MemoryControllerPerConfiguration) {
  struct Case {
    sim::BoardType type;
    bool fpga_on_br3, fpga_on_br0;
  } cases[] = {
      {sim::BoardType::kType1, true, false},
      {sim::BoardType::kType2, false, true},
      {sim::BoardType::kUnknown, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    sim::ProgrammerConfig config;
    config.board.type = c.type;
    config.board.scy = 11;
    sim::SimProgrammer p(config);
    // The high half of the register holds the base of the internal memory map; the low half merely
    // has to be nonzero.
    EXPECT_EQ(ReadSpr(638) & 0xFFFF0000u, addr::kImmrBase);
    EXPECT_NE(ReadSpr(638) & 0xFFFFu, 0u);
    // Comparing two truth values checks both directions: the bank must hold the FPGA base where
    // expected and must not hold it elsewhere.
    EXPECT_EQ((bus::Read32(addr::kBr3) & 0xFFF00000u) == addr::kFpgaBase, c.fpga_on_br3);
    EXPECT_EQ((bus::Read32(addr::kBr0) & 0xFFF00000u) == addr::kFpgaBase, c.fpga_on_br0);
    // The wait states sit in bits 7-4, so 11 reads as 0xB0. Bit 15 is set in this bank's option
    // register and clear in the other's.
    EXPECT_EQ(bus::Read32(addr::kOr3) & 0x80F0u, 0x80B0u);
    EXPECT_EQ(bus::Read32(addr::kOr0) & 0x80F0u, 0x00B0u);
    EXPECT_EQ(sim::clock::FpgaWaitStates(), 11u);
  }
}

TEST(BoardTest, ScyOfTheFpgaBankSetsTheAccessCost) {
  sim::SimProgrammer p;  // type 1: the FPGA behind BR3/OR3
  // Measures one register read in simulated time, so the result is exact and does not depend on
  // the speed of the test machine.
  auto cost = [] {
    const sim::clock::Nanos t0 = sim::clock::Now();
    bus::Read16(addr::FpgaReg(6));
    return sim::clock::Now() - t0;
  };
  EXPECT_EQ(cost(), sim::clock::kBusAccessBase + 8 * sim::clock::kPerWaitState);
  // Changes the wait-state field from the default 8 to 2 and keeps the other bits; the next access
  // must already cost less.
  bus::Write32(addr::kOr3, (bus::Read32(addr::kOr3) & ~0xF0u) | 0x20);
  EXPECT_EQ(cost(), sim::clock::kBusAccessBase + 2 * sim::clock::kPerWaitState);
  bus::Write32(addr::kOr0, bus::Read32(addr::kOr0) & ~0xF0u);  // the other bank: no effect
  EXPECT_EQ(cost(), sim::clock::kBusAccessBase + 2 * sim::clock::kPerWaitState);
}

TEST(BoardTest, TimerCountsMicrosecondsWrapsAndStops) {
  sim::SimProgrammer p;
  const uint16_t t0 = bus::Read16(addr::kTimer1Count);
  sim::clock::Advance(1000 * 1000);  // 1000 µs
  // The cast takes the difference modulo 65536, so a wrap between the reads does no harm: from
  // 65000 to 464 is still 1000.
  EXPECT_EQ(static_cast<uint16_t>(bus::Read16(addr::kTimer1Count) - t0), 1000);
  sim::clock::Advance(uint64_t{0x10000} * 1000);  // one whole turn
  EXPECT_EQ(static_cast<uint16_t>(bus::Read16(addr::kTimer1Count) - t0), 1000);
  p.BoardModel().SetTimerRunning(false);
  // The count is frozen here and must resume from this value: after 500 µs stopped and 7 µs
  // running it is held + 7, not held + 507.
  const uint16_t held = p.BoardModel().TimerCount();
  sim::clock::Advance(500 * 1000);
  EXPECT_EQ(p.BoardModel().TimerCount(), held);
  p.BoardModel().SetTimerRunning(true);
  sim::clock::Advance(7 * 1000);
  EXPECT_EQ(p.BoardModel().TimerCount(), static_cast<uint16_t>(held + 7));

  // Read-only and 16-bit only.
  bus::Write16(addr::kTimer1Count, 0);
  // The mask aligns the address to four bytes, so that the width of the access is what breaks the
  // contract and not its alignment.
  bus::Read32(addr::kTimer1Count & ~3u);
  EXPECT_EQ(sim::TakeContractViolations().size(), 2u);
}

TEST(RegistersTest, WidthsStorageAndTheVersionRegister) {
  sim::ProgrammerConfig config;
  config.fpga.version = 0xBEEF;
  config.fpga.revision = 0x5A;
  sim::SimProgrammer p(config);
  // The revision fills the top byte and the version the low 16 bits: 0x5A << 24 | 0xBEEF.
  EXPECT_EQ(bus::Read32(addr::FpgaReg(12)), 0x5A00BEEFu);
  bus::Write32(addr::FpgaReg(12), 0);  // read only
  EXPECT_EQ(sim::TakeContractViolations().size(), 1u);
  EXPECT_EQ(bus::Read32(addr::FpgaReg(12)), 0x5A00BEEFu);

  // Register 21 answers 16-bit at its address with bits 31-16.
  bus::Write32(addr::FpgaReg(21), 0x12345678);
  EXPECT_EQ(bus::Read16(addr::FpgaReg(21)), 0x1234);
  // The register is big-endian on the bus: its own address reaches the high half, and the low half
  // 0x5678 must survive this write.
  bus::Write16(addr::FpgaReg(21), 0xABCD);
  EXPECT_EQ(bus::Read32(addr::FpgaReg(21)), 0xABCD5678u);

  for (uint32_t id : {5u, 6u, 26u}) {
    bus::Write16(addr::FpgaReg(id), 0xA5C3);
    EXPECT_EQ(bus::Read16(addr::FpgaReg(id)), 0xA5C3) << id;
    bus::Read32(addr::FpgaReg(id));  // 16-bit registers have no 32-bit access
    // Taking the violations also clears them, so a count of one per register shows that the 16-bit
    // accesses before it were accepted.
    EXPECT_EQ(sim::TakeContractViolations().size(), 1u) << id;
  }
  bus::Write32(addr::FpgaReg(8), 0x80000001);
  // Reg looks a register up by number and Get by bus address; both read the model directly,
  // without a bus access.
  EXPECT_EQ(p.Registers().Reg(8), 0x80000001u);
  bus::Write16(addr::kScopeReg, 0x0080);
  EXPECT_EQ(p.Registers().Get(addr::kScopeReg), 0x0080u);
  bus::Read16(addr::FpgaReg(10));  // no model
  EXPECT_EQ(sim::TakeContractViolations().size(), 1u);
}

TEST(RegistersTest, HostAnswersTheAddressMap) {
  sim::ProgrammerConfig config;
  config.host.socket_state = {sim::kSocketOn, sim::kSocketOff, sim::kSocketOn, sim::kSocketOn};
  sim::SimProgrammer p(config);
  sim::SimHost& host = p.Host();
  EXPECT_EQ(host.BaseAddrGet(), addr::FpgaReg(4) & 0xFFFF0000u);
  EXPECT_EQ(host.BaseAddrGet(), 0xFA400000u);
  EXPECT_EQ(host.GangSktBaseAddrGet(), 0xFA400300u);
  EXPECT_EQ(host.SingleSktBaseAddrGet(), 0xFA400304u);
  EXPECT_EQ(host.CompareDataRegAddrGet(), 0xFA400308u);
  EXPECT_EQ(host.CompareMaskRegAddrGet(), 0xFA40030Cu);
  // Registers lie four bytes apart whatever their width: number 6 is at 0xFA400418.
  for (uint32_t id = 0; id < 32; ++id) EXPECT_EQ(host.FPGARegAddrGet(id), 0xFA400400u + 4 * id) << id;
  EXPECT_EQ(addr::kScopeReg, (host.FPGARegAddrGet(6) & 0xFFFF0000u) | 0x000Cu);

  // The job's socket states moved into register 6: socket 2 (DUT 2) off.
  EXPECT_EQ(bus::Read16(addr::FpgaReg(6)) >> 12, 0xBu);
  // Socket s has bit 16 - s, so socket 1 is bit 15 and socket 4 is bit 12. The host must follow
  // the register as it is now, not the states the job began with.
  bus::Write16(addr::FpgaReg(6), 0x1000);  // DUT 0 only: socket 4
  for (uint16_t socket = 1; socket <= 4; ++socket)
    EXPECT_EQ(host.SocketStateGet(socket), socket == 4 ? sim::kSocketOn : sim::kSocketOff) << socket;
}

}  // namespace
