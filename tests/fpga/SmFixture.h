// The page state machine on a simulated programmer, driven through its registers and
// memories as a driver would, with the chips powered and enabled.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FpgaFixture.h"
#include "fpga/PageStateMachine.h"

namespace fpga_test {

namespace smr = sim::sm_reg;

constexpr uint32_t kCtrlProgram = 0x100, kCtrlCompare = 0x200, kCtrlCompareAdd = 0x400;
constexpr uint32_t kCtrlReset = 0x10000, kCtrlDataInput1 = 0x20000;
constexpr uint32_t kSecondBuffer = 0x20000000;

// Four small chips of the given width on an FPGA of the given version.
sim::ProgrammerConfig SmProgrammer(uint32_t bus_width, uint32_t version = 0xF116, uint32_t revision = 4);

// A chip fault at (block, page).
sim::nand::Fault ChipFault(sim::nand::FaultKind kind, uint32_t block, uint32_t page);

class SmTest : public FpgaTest {
 public:
  using FpgaTest::ChipOfDut;
  using FpgaTest::Host;
  using FpgaTest::Regs;
  sim::Board& BoardModel() { return programmer_->BoardModel(); }
  sim::PageStateMachine& Sm() { return programmer_->StateMachine(); }

  // The programmer with its chips powered and enabled, and no driver.
  sim::SimProgrammer& Up(const sim::ProgrammerConfig& config) {
    Build(config);
    Host().PowerSupply1Set(18, 1);
    Host().PowerSupply3Set(33, 1);
    Host().PinLevelSet(PIN_WP, PIN_HIGH, 0, 0);
    Host().PinLevelSet(PIN_CE, PIN_LOW, 0, 0);
    return *programmer_;
  }
  // Four address cycles (two column, two row) of row `rows[d]` for DUT d into a slot.
  void LoadSlot(uint32_t slot, const std::vector<uint32_t>& rows) {
    uint32_t lo = 0, hi = 0;
    for (uint32_t d = 0; d < 4; ++d) {
      lo |= (rows[d] & 0xFF) << (8 * d);
      hi |= ((rows[d] >> 8) & 0xFF) << (8 * d);
    }
    const BusAddr s = addr::kAddressSlots + 0x20 * slot;
    for (uint32_t i = 0; i < 5; ++i) bus::Write32(s + 4 * i, i == 2 ? lo : i == 3 ? hi : 0);
  }
  // Image bytes into a memory, big-endian words, the last one padded with 0xFF.
  static void LoadBytes(BusAddr at, const std::vector<uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      uint8_t w[4] = {0xFF, 0xFF, 0xFF, 0xFF};
      for (std::size_t j = 0; j < 4 && i + j < bytes.size(); ++j) w[j] = bytes[i + j];
      bus::Write32(at + static_cast<BusAddr>(i), LoadBE32(w));
    }
  }
  // Configuration for the small chips and the bus handed to the machine.
  void Own(uint32_t bus_width, uint32_t extra_config = 0) {
    bus::Write32(smr::kConfig, 4 | 0x10 | (bus_width == 16 ? 0x400 : 0x300) | extra_config);
    bus::Write32(smr::kDataMask, bus_width == 16 ? 0xFFFF : 0xFF);
    bus::Write32(smr::kControl, kCtrlDataInput1);
  }
  void Start(uint32_t start, uint32_t words, uint32_t length_high = 0) {
    bus::Write32(smr::kLength, words | length_high);
    bus::Write32(smr::kControl, bus::Read32(smr::kControl) | start);
  }
  // Polls the control register until its low byte settles at 0 or the polls run out;
  // answers the last value.
  static uint32_t WaitIdle(uint32_t polls = 200000) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < polls; ++i) {
      v = bus::Read32(smr::kControl);
      if ((v & 0xFF) == 0) break;
    }
    return v;
  }
  void Reset() {
    bus::Write32(smr::kControl, bus::Read32(smr::kControl) | kCtrlReset);
    bus::Write32(smr::kControl, bus::Read32(smr::kControl) & ~kCtrlReset);
  }
  // The log must be empty at the end unless the test cleared it after expecting entries.
  void TearDown() override {
    if (programmer_) {
      EXPECT_EQ(Sm().ProtocolLog(), std::vector<std::string>{});
    }
    FpgaTest::TearDown();
  }
};

}  // namespace fpga_test
