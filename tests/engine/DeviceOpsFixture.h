// Erase, blank check and the marking tasks on the simulated programmer: the image
// operations' fixture with the results of the control operations, the chips' erase and
// program traffic, the host's socket switches and the test devices these operations
// need beside this build's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ImageOpFixture.h"

namespace engine_test {

class DeviceOpsTest : public ImageOpTest {
 public:
  // Built, initialised and powered up; the chips' logs and counters cleared afterwards.
  void Ready();
  // The result of a host operation that must end without an abort.
  int Result(const std::function<int()>& op);
  int Erase() { return Result([&] { return Engine().Erase(); }); }
  int BlankCheck() { return Result([&] { return Engine().BlankCheck(); }); }

  // Before Build: every socket gets `chip` cut to kBlocks blocks; the adapter, the
  // device records, every identification set and the image layout follow its bus,
  // geometry and READ.
  void UseChip(sim::nand::ChipConfig chip);
  // Before Build: every set's option words.
  void SetFlags(uint32_t cmd_flags, uint32_t timing_flags, uint32_t chip_flags);

  // The chips' logs and counters.
  void ClearChipRecords();
  // The blocks DUT d's chip erased since its log was cleared, in order.
  std::vector<uint32_t> ErasedBlocks(uint32_t dut);
  // The pages DUT d's chip programmed since then: block << 12 | page.
  std::vector<uint32_t> ProgrammedPages(uint32_t dut) { return CommandRows(dut, 0x80); }
  // The host's SocketStateSet calls since the last mark: "off 2", "on 2".
  std::vector<std::string> SocketSwitches() const;
  void MarkCalls() { calls_mark_ = Host().Calls().size(); }
  // No socket left off, nothing the engine counts as switched off.
  void ExpectSocketsOn();

  // A page of DUT d's chip as the dump holds it, and one word of it.
  uint16_t Word(uint32_t dut, uint32_t block, uint32_t page, uint32_t word) {
    return ChipOfDut(dut).PeekPage(block, page).at(word);
  }
  void Poke(uint32_t dut, uint32_t block, uint32_t page, uint32_t word, uint16_t value);

 private:
  std::size_t calls_mark_ = 0;
};

}  // namespace engine_test
