// Image operations on an accelerated FPGA (0xF116 revision 4 unless a test says
// otherwise), so that Program, Verify and BlankCheck take the page state machine. Every
// test ends with the bus given back to the processor (data mask 0) and an empty
// protocol log.
//
// Each Initialize on such an FPGA runs its self tests (about 10 M bus accesses): a test
// initialises once and runs its cases on that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageOpFixture.h"
#include "fpga/PageStateMachine.h"

namespace engine_test {

class SmPathTest : public ImageOpTest {
 public:
  using ImageOpTest::Inject;
  void SetUp() override;
  void TearDown() override;
  // Defaults() and this build's accelerated FPGA again.
  void SmDefaults(uint32_t version = 0xF116, uint32_t revision = 4);

  sim::PageStateMachine& Sm() { return programmer_->StateMachine(); }
  uint32_t SmReg(BusAddr addr) { return programmer_->Registers().Get(addr); }
  // The engine's image path forced to the processor (chip_flags bit 2) or given back.
  void ForceStdPath(bool on);
  // A bit flip read from DUT d's page (block, page) at `word`, bit `bit`.
  sim::nand::Fault Flip(uint32_t block, uint32_t page, uint32_t word, uint32_t bit = 0);
  // Flips `n` bits of DUT d's stored page (block, page) from word `from` on, one per word.
  void FlipStored(uint32_t dut, uint32_t block, uint32_t page, uint32_t from, uint32_t n);
  // The image's pages poked into every chip, as a Program would leave them.
  void PokeImage(uint32_t blocks);
  // Control operations that must end without an abort: their result.
  int Erase();
  int BlankCheck();

  // Pages the scheme gives per socket, for tests that script them.
  std::vector<uint8_t> own_[4];
};

}  // namespace engine_test
