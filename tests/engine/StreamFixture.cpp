/*
 * Prepares a stream-fed run, hands out windows over its image and reads back what host and chips
 * recorded. Configuration and image must be set before Up builds the programmer; teardown then
 * checks the interface's resting state.
 */
#include "StreamFixture.h"

#include <string>

namespace engine_test {

namespace {

constexpr uint32_t kMsWrap = 0x800000;
// The six-bit field holds the page count less one: 15 means 16 pages.
constexpr uint32_t kMsPagesShift = 24, kMsPagesMask = 0x3F;

}  // namespace

void StreamOpTest::TearDown() {
  // Cases that built no programmer, or one without a mass-storage model, skip the register checks.
  if (programmer_ && programmer_->MassStorageModel()) ExpectStreamIdle();
  SmPathTest::TearDown();
}

void StreamOpTest::ExpectStreamIdle() {
  const uint32_t ms = SmReg(sim::ms_reg::kControl);
  EXPECT_EQ(ms & kMsWrap, 0u) << "wrap mode left on";
  EXPECT_EQ((ms >> kMsPagesShift) & kMsPagesMask, 15u) << "pages per load";
  EXPECT_EQ(SmReg(sim::sm_reg::kDataMask), 0u) << "the NAND bus left with the state machine";
  EXPECT_EQ(Sm().ProtocolLog(), std::vector<std::string>{});
  EXPECT_EQ(Ms().ProtocolLog(), std::vector<std::string>{});
}

void StreamOpTest::Streaming(uint32_t blocks, uint32_t seed) {
  config_.fpga.version = 0xF117;
  config_.fpga.revision = 2;
  image_ = MakeImage(blocks, seed);
  config_.host.image = image_;
}

void StreamOpTest::Up() {
  Build();
  Start();
}

ImagePageInfo StreamOpTest::StreamWindow(uint32_t first, uint32_t count, bool poison, uint64_t pos) {
  sim::WindowSpec def = sim::BlockWindow(first, count, layout_.BlockBytes(), kStreamSource);
  def.poison = poison;
  def.stream_pos = pos;
  // The fixture keeps ownership, so the returned info's pointers outlive this call.
  windows_.push_back(std::make_unique<sim::ImageWindow>(image_, def));
  return windows_.back()->Info();
}

std::vector<uint64_t> StreamOpTest::MassStorageCalls(uint32_t op) const {
  std::vector<uint64_t> out;
  for (const sim::HostCall& c : programmer_->Host().Calls())
    if (std::string(c.name) == "MassStorageCtrl" && c.args.size() == 4 && c.args[0] == op) out.push_back(c.args[2]);
  return out;
}

std::vector<uint8_t> StreamOpTest::DumpBlocks(uint32_t dut, uint32_t first, uint32_t count) {
  // Dumps from block 0, then cuts: first 5, count 1 dumps six blocks and keeps the last.
  return Blocks(Dump(dut, first + count), first, count);
}

}  // namespace engine_test
