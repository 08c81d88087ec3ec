/*
 * Prepares the simulated programmer for control operations and reads back what they did to chips
 * and sockets. Chip and flag changes go into the configuration first; Ready then builds the
 * engine, powers it up and sets the starting point for the records. After an operation, the
 * helpers turn the chips' logs and the host's call list into blocks and socket switches.
 */
#include "DeviceOpsFixture.h"

#include <string>

#include "LM_Phapi.h"

namespace engine_test {

void DeviceOpsTest::Ready() {
  Build();
  Initialize();
  PowerUp();
  // Cleared last, so that traffic and socket switches of the power-up do not count towards the
  // operation under test.
  ClearChipRecords();
  MarkCalls();
}

int DeviceOpsTest::Result(const std::function<int()>& op) {
  int result = -1;
  const std::optional<sim::AbortRecord> abort = Run([&] { result = op(); });
  // The message is evaluated only on failure, when `abort` holds a record. The result then stays
  // -1.
  EXPECT_FALSE(abort) << abort->Text();
  return result;
}

void DeviceOpsTest::UseChip(sim::nand::ChipConfig chip) {
  chip.geometry.blocks = kBlocks;
  chip.dies = {sim::nand::DieConfig{}};
  chip.dies[0].last_block = kBlocks - 1;
  for (auto& socket : config_.sockets) socket = chip;
  const sim::nand::Geometry& g = chip.geometry;
  config_.adapter.bus_width = g.bus_width;
  device_.parms.bus_width = static_cast<uint8_t>(g.bus_width);
  device_.params.pages_per_block = g.pages_per_block;
  device_.params.main_words = g.main_words;
  device_.params.spare_words = g.spare_words;
  device_.params.ale_style = g.ale_style;
  for (TDeviceIdTable& set : device_.sets) {
    set.device_id = chip.id_bytes[1];
    set.ale_style = g.ale_style;
    // This replaces the whole option word, so SetFlags has to come after UseChip, and must then
    // include 0x1 for a chip with a two-cycle READ.
    set.cmd_flags = g.two_cycle_read ? 0x1 : 0x0;
  }
  layout_ = Layout{g.pages_per_block, g.main_words, g.spare_words, g.bus_width / 8};
}

void DeviceOpsTest::SetFlags(uint32_t cmd_flags, uint32_t timing_flags, uint32_t chip_flags) {
  for (TDeviceIdTable& set : device_.sets) {
    set.cmd_flags = cmd_flags;
    set.timing_flags = timing_flags;
    set.chip_flags = chip_flags;
  }
}

void DeviceOpsTest::ClearChipRecords() {
  ClearChipLogs();
  for (uint32_t d = 0; d < 4; ++d)
    if (programmer_->SocketChip(sim::SocketOfDut(d))) ChipOfDut(d).ResetCounters();
}

std::vector<uint32_t> DeviceOpsTest::ErasedBlocks(uint32_t dut) {
  std::vector<uint32_t> blocks;
  // CommandRows packs block << 12 | page, so 0x5000 is block 5.
  for (uint32_t row : CommandRows(dut, 0x60)) blocks.push_back(row >> 12);
  return blocks;
}

std::vector<std::string> DeviceOpsTest::SocketSwitches() const {
  std::vector<std::string> out;
  const auto& calls = programmer_->Host().Calls();
  for (std::size_t i = calls_mark_; i < calls.size(); ++i) {
    if (std::string(calls[i].name) != "SocketStateSet") continue;
    out.push_back((calls[i].args[0] == sim::kSocketOff ? "off " : "on ") + std::to_string(calls[i].args[1]));
  }
  return out;
}

void DeviceOpsTest::ExpectSocketsOn() {
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
    EXPECT_EQ(Host().SocketState(socket), sim::kSocketOn) << "socket " << socket;
  EXPECT_FALSE(Engine().MisCompare(AlgorithmTypes::READ, 0, 0, 0)) << "a socket counted as switched off";
}

void DeviceOpsTest::Poke(uint32_t dut, uint32_t block, uint32_t page, uint32_t word, uint16_t value) {
  // The whole page is read, changed in one word and put back. Words count on from the main area
  // into the spare area; an index past the page throws before anything is written.
  std::vector<uint16_t> words = ChipOfDut(dut).PeekPage(block, page);
  words.at(word) = value;
  ChipOfDut(dut).PokePage(block, page, words);
}

}  // namespace engine_test
