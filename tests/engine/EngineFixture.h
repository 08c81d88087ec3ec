// The engine on a simulated programmer: this build's device cut to 16 blocks, four chips
// of maker 0x2C, scheme 1, FPGA 0x0008 and a host that answers "go on", unless a test
// changes the configuration before Build. Every test ends with the engine destroyed as
// the signal loop destroys it, the object buffer empty, the host's memory given back and
// no chip left with a protocol violation.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DeviceRecords.h"
#include "StdNand_AutoID.h"
#include "TestScheme.h"
#include "host/HostRecords.h"
#include "nand/NandChip.h"
#include "sim/SimProgrammer.h"

namespace engine_test {

constexpr uint32_t kBlocks = 16;
constexpr uint32_t kPages = 64;

// Copies of this build's records (set selection rewrites DEVPARMS), cut to kBlocks.
struct Device {
  Device() { Reset(); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  void Reset();
  DEVPARMS parms;
  DEVPINS pins;
  DEVSECTORS sects[2];
  StdNandParamsPins params;
  TDeviceIdTable sets[3];
  TDeviceIdArray ids;
};

// This build's chip of `maker`, cut to kBlocks.
sim::nand::ChipConfig TestChip(uint8_t maker = 0x2C);
// A factory mark: word 0 of the spare area 0x0000 on `page` of `block`.
sim::nand::Mark MarkAt(uint32_t block, uint32_t page = 0, uint16_t value = 0x0000);

// Public throughout, so that the case tables' set-up functions can reach it.
class EngineTest : public testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The scenario defaults again, for a table that builds one programmer per row.
  void Defaults();
  // Ends a programmer's life as the end of a test does: engine destroyed, buffer empty,
  // host memory given back, no violation left on a chip, the module's state reset.
  void Finish();

  // Before Build.
  void Set(const char* name, uint32_t value) { config_.host.values[name] = value; }
  // The test scheme, through the device's own setting name.
  void UseTestScheme();
  // Programmer from config_, engine from device_, the host pointer handed over.
  void Build();
  // The two halves of Build.
  void BuildProgrammer();
  void CreateEngine();

  StdNand_AutoID& Engine() { return *engine_; }
  sim::SimHost& Host() { return programmer_->Host(); }
  sim::nand::Chip& ChipOfDut(uint32_t dut) { return *programmer_->SocketChip(sim::SocketOfDut(dut)); }
  sim::nand::ChipConfig& SocketConfig(uint32_t dut) { return *config_.sockets[sim::SocketOfDut(dut) - 1]; }

  // One host operation; the abort that ended it, if any.
  std::optional<sim::AbortRecord> Run(const std::function<void()>& fn);
  // Operations expected to succeed.
  void Initialize();
  void PowerUp();
  // The engine destroyed as ALG_DESTRUCT_SIG destroys it.
  void Destroy();

  // The abort carries exactly this code, source name and message.
  static void ExpectAbort(const std::optional<sim::AbortRecord>& abort, uint32_t code, const std::string& file,
                          const std::string& message);

  // The host's failure reports as text, and the event log lines holding `part`.
  std::vector<std::string> Reports() const;
  std::vector<std::string> LogLines(const std::string& part) const;
  static std::vector<std::string> TraceLines(const std::string& part);

  sim::ProgrammerConfig config_;
  Device device_;
  std::unique_ptr<sim::SimProgrammer> programmer_;
  StdNand_AutoID* engine_ = nullptr;
};

}  // namespace engine_test
