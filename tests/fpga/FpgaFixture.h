// The NAND interface driver on a simulated programmer with up to four small chips, and
// the NAND cycles the engine builds from the driver's operations.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "NANDHardwareAPI.h"
#include "board/AddressMap.h"
#include "bus/Bus.h"
#include "shell/ShellFixture.h"
#include "sim/SimProgrammer.h"

namespace fpga_test {

namespace addr = sim::addr;

// This build's pins.
constexpr PIN_NAME_E kCe = PIN_CE, kWe = PIN_WE_10, kOe = PIN_OE_187, kAle = PIN_ALE_188, kCle = PIN_CLE_189;

// 16 blocks of 8 pages of 64 + 8 bus words, one die on pin 8, address style 2 (two
// column and two row cycles).
sim::nand::ChipConfig SmallChip(uint32_t bus_width, uint8_t maker = 0x2C);
constexpr uint32_t kPageWords = 72;

// A programmer with a chip of the given width in every socket.
sim::ProgrammerConfig FourChips(uint32_t bus_width);

std::string FirstViolation(const sim::nand::Chip& chip);

class FpgaTest : public shell_test::ShellTest {
 protected:
  void TearDown() override {
    Drop();
    ShellTest::TearDown();
  }

  // A programmer whose host the hardware services have registered.
  sim::SimProgrammer& Build(const sim::ProgrammerConfig& config = {}) {
    Drop();
    return Registered(config);
  }
  // The driver in the object buffer, initialised on the programmer's host.
  NANDHardwareAPI& Driver(bool legacy = false) {
    api_ = NANDHardwareAPI::CreateObj();
    EXPECT_EQ(api_->Initialize(&Host(), legacy), 0);
    return *api_;
  }
  // The driver on an accelerated FPGA without the costly part of Initialize, its memory
  // self test (about 10 M bus accesses): the host refuses the test its work buffer, so
  // Initialize stops there ("No Enough Memory!") with every earlier step done.
  NANDHardwareAPI& DriverWithoutMemoryTest(sim::ProgrammerConfig config) {
    config.host.mem_fail_call = 1;
    Build(config);
    api_ = NANDHardwareAPI::CreateObj();
    const std::optional<HostAbort> abort = Raised([&] { api_->Initialize(&Host(), false); });
    EXPECT_TRUE(abort && abort->code == ERR_RUNTIME && abort->message == "No Enough Memory!");
    return *api_;
  }
  // Driver with this build's pins, the chips powered and enabled.
  NANDHardwareAPI& Ready() {
    NANDHardwareAPI& api = Driver();
    api.InitPins(kCe, kWe, kOe, kAle, kCle);
    PowerUp();
    return api;
  }
  void PowerUp() {
    Host().PowerSupply1Set(18, 1);
    Host().PowerSupply3Set(33, 1);
    api_->PinSet(PIN_WP, PIN_HIGH);
    api_->PinSet(kCe, PIN_LOW);
  }

  sim::nand::Chip& ChipOfDut(uint32_t dut) { return *programmer_->SocketChip(sim::SocketOfDut(dut)); }

  // NAND cycles through the gang port.
  void Command(uint8_t c) {
    api_->SetCLE(true);
    bus::Write16(addr::kGangPort, c);
    api_->SetCLE(false);
  }
  void Address(std::initializer_list<uint8_t> cycles) {
    api_->SetALE(true);
    for (uint8_t c : cycles) bus::Write16(addr::kGangPort, c);
    api_->SetALE(false);
  }
  void PageAddress(uint32_t row) {
    Address({0, 0, static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8)});
  }
  // Status polls until no active DUT is busy; answers the polls it took.
  uint32_t WaitReady() {
    Command(0x70);
    const uint16_t mask = bus::Read16(addr::kCompareMask);
    bus::Write16(addr::kCompareData, 0x40);
    bus::Write16(addr::kCompareMask, 0xFFBF);
    uint32_t polls = 1;
    while (bus::Read16(addr::kGangPort) != 0 && polls < 100000) ++polls;
    bus::Write16(addr::kCompareMask, mask);
    return polls;
  }
  // A whole page program from a byte image (bytes on x8, big-endian words on x16).
  void ProgramPage(uint32_t row, const uint8_t* data, uint32_t elements, uint32_t bus_width) {
    Command(0x80);
    PageAddress(row);
    if (bus_width == 8) {
      api_->DataWriteBuff8(data, elements);
    } else {
      api_->DataWriteBuff16(data, elements);
    }
    Command(0x10);
    WaitReady();
  }
  // The page in the chips' page registers, reads set to its first word.
  void ReadPage(uint32_t row) {
    Command(0x00);
    PageAddress(row);
    Command(0x30);
    WaitReady();
    Command(0x00);
  }
  void ReadId() {
    Command(0x90);
    Address({0x00});
  }

  // Bus cycles DUT d's chip has seen, valid or not.
  uint64_t Cycles(uint32_t dut) {
    uint64_t n = 0;
    for (const sim::nand::LogEntry& e : ChipOfDut(dut).log()) n += e.count;
    return n;
  }

  // The driver and the programmer go; every chip must have seen a clean protocol.
  void Drop() {
    if (programmer_) {
      for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) {
        const sim::nand::Chip* chip = programmer_->SocketChip(socket);
        if (chip) {
          EXPECT_EQ(chip->Violations(), 0u) << "socket " << socket << ": " << FirstViolation(*chip);
        }
      }
    }
    if (api_) api_->DeleteObj();
    api_ = nullptr;
    ModuleTestReset();
    programmer_.reset();
  }

  NANDHardwareAPI* api_ = nullptr;
};

// Page-sized test images: element i of x16 pages is 0x1000 * (i % 16) + 3 * i + seed,
// of x8 pages its low byte.
std::vector<uint8_t> Image(uint32_t bus_width, uint32_t elements, uint32_t seed = 0);
// The page's words as PeekPage gives them, from image bytes.
std::vector<uint16_t> Words(uint32_t bus_width, const std::vector<uint8_t>& image);

}  // namespace fpga_test
