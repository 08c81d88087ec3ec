// Options of the verify and read loops: a die reset after each verified block, the
// verify READ with interrupts masked, and a Read that touches only the pages its window
// holds, each inside the host's access bracket.
#include <algorithm>

#include "ImageOpFixture.h"
#include "bus/Cpu.h"

namespace engine_test {
namespace {

using sim::nand::CycleKind;
using sim::nand::LogEntry;

constexpr uint32_t kBlock = 4;

class VerifyReadTest : public ImageOpTest {
 protected:
  void SetOption(uint32_t TDeviceIdTable::*word, uint32_t bits) {
    for (TDeviceIdTable& set : device_.sets) set.*word |= bits;
  }
  // Two pages a block, programmed; the image as the host's window.
  void StartWithTwoPages(uint32_t blocks) {
    GangPagesFromImage([](uint32_t, uint32_t page) { return page < 2; });
    Build();
    Start();
    image_ = MakeImage(kBlock + blocks, 15);
    ASSERT_EQ(Program(Window(kBlock, blocks)).result, ALG_OK);
    ClearChipLogs();
    ChipOfDut(0).SetLogLimit(1u << 16);
  }
  size_t Resets() {
    const auto commands = Commands(0);
    return static_cast<size_t>(std::count_if(commands.begin(), commands.end(), [](const LogEntry& e) { return e.value == 0xFF; }));
  }
};

// ---- a reset after each verified block ----

struct ResetCase {
  const char* name;
  bool reset_after_block;
  bool flip_and_stop;  // a bit error in the first block, the host says stop
  int result;
  size_t resets;       // RESET commands of the Verify, its final resets included
};

class VerifyBlockResetTest : public VerifyReadTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(VerifyBlockResetTest, ResetsTheDieAfterEachBlock) {
  const ResetCase& c = GetParam();
  if (c.reset_after_block) SetOption(&TDeviceIdTable::timing_flags, 0x10);
  if (c.flip_and_stop) config_.host.report_policy = sim::ReportPolicy::kStop;
  StartWithTwoPages(2);
  if (c.flip_and_stop) {
    sim::nand::Fault flip;
    flip.kind = sim::nand::FaultKind::kBitFlip;
    flip.block = kBlock;
    flip.word = 3;
    Inject(0, flip);
  }
  EXPECT_EQ(Verify(Window(kBlock, 2)).result, c.result);
  EXPECT_EQ(Resets(), c.resets);
  if (!c.flip_and_stop) {
    EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
  }
}

INSTANTIATE_TEST_SUITE_P(Options, VerifyBlockResetTest,
                         testing::Values(ResetCase{"Off", false, false, ALG_OK, 2},
                                         ResetCase{"EachBlock", true, false, ALG_OK, 4},
                                         ResetCase{"AfterAFailure", true, true, ALG_VERIFY_FAIL, 2}),
                         [](const testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// ---- the masked READ of a verified page ----

TEST_F(VerifyReadTest, VerifyReadMaskedFromAddressToConfirm) {
  SetOption(&TDeviceIdTable::chip_flags, 0x40000000);
  StartWithTwoPages(1);
  EXPECT_EQ(Verify(Window(kBlock, 1)).result, ALG_OK);

  // Per page: status poll, 0x00, four address cycles, 0x30 masked; the status poll and
  // the 0x00 that starts the output are not.
  std::vector<std::pair<uint16_t, bool>> commands;
  size_t maskedAddresses = 0;
  for (const LogEntry& e : ChipOfDut(0).log()) {
    if (e.kind == CycleKind::kCommand) commands.emplace_back(e.value, e.masked);
    if (e.kind == CycleKind::kAddress && e.masked) ++maskedAddresses;
  }
  const std::vector<std::pair<uint16_t, bool>> page = {{0x70, true}, {0x00, true}, {0x30, true}, {0x70, false}, {0x00, false}};
  std::vector<std::pair<uint16_t, bool>> expected;
  for (int p = 0; p < 2; ++p) expected.insert(expected.end(), page.begin(), page.end());
  ASSERT_GE(commands.size(), expected.size());
  const std::vector<std::pair<uint16_t, bool>> first(commands.begin(), commands.begin() + 10);
  EXPECT_EQ(first, expected);
  EXPECT_EQ(maskedAddresses, 2u * 4u);
  EXPECT_EQ(IrqMaskDepth(), 0u);
}

TEST_F(VerifyReadTest, AddressFailureReleasesTheMask) {
  SetOption(&TDeviceIdTable::chip_flags, 0x40000000);
  config_.host.report_policy = sim::ReportPolicy::kStop;
  StartWithTwoPages(1);
  // DUT0 stuck busy from its next reset: the verify's first READ waits for it in vain.
  sim::nand::Fault stuck;
  stuck.kind = sim::nand::FaultKind::kStuckBusy;
  stuck.command = sim::nand::CommandKind::kReset;
  Inject(0, stuck);
  EXPECT_FALSE(Run([&] { engine_->IDCheck(); }));
  ClearChipLogs();

  EXPECT_EQ(Verify(Window(kBlock, 1)).result, ALG_VERIFY_FAIL);
  EXPECT_EQ(IrqMaskDepth(), 0u);
  const auto commands = Commands(0);
  ASSERT_FALSE(commands.empty());
  EXPECT_TRUE(commands.front().masked);  // the READ's busy poll
  const auto reset = std::find_if(commands.begin(), commands.end(), [](const LogEntry& e) { return e.value == 0xFF; });
  ASSERT_NE(reset, commands.end());
  EXPECT_FALSE(reset->masked);
  EXPECT_TRUE(std::none_of(commands.begin(), commands.end(), [](const LogEntry& e) { return e.value == 0x00; }));
  // The stuck chip stays busy through the final reset; the host said stop to each.
  ChipOfDut(0).ClearEvents();
}

// ---- Read: the window's pages only, each in the host's bracket ----

TEST_F(VerifyReadTest, ReadTouchesOnlyTheWindowsPages) {
  StartWithTwoPages(1);
  const size_t callsFrom = Host().Calls().size();
  std::vector<uint8_t> back(image_.size(), 0x00);

  EXPECT_EQ(Read(2, back, kBlock, 1).result, ALG_OK);

  const uint32_t b = kBlock << 12;
  EXPECT_EQ(CommandRows(0, 0x00), (std::vector<uint32_t>{b | 0, b | 1, 0}));  // the last: the final reset's READ
  for (uint32_t page = 0; page < kPages; ++page)
    EXPECT_EQ(ImagePage(back, kBlock, page), page < 2 ? ImagePage(image_, kBlock, page)
                                                      : std::vector<uint8_t>(layout_.PageBytes(), sim::kWindowPoison))
        << "page " << page;

  // Each page's READ, and the final reset, inside ReadAccessSet(1) .. ReadAccessSet(2).
  std::vector<std::pair<uint64_t, sim::clock::Nanos>> brackets;
  for (size_t i = callsFrom; i < Host().Calls().size(); ++i) {
    const sim::HostCall& call = Host().Calls()[i];
    if (std::string(call.name) == "ReadAccessSet") brackets.emplace_back(call.args[0], call.at);
  }
  ASSERT_EQ(brackets.size(), 6u);
  std::vector<sim::clock::Nanos> reads, resets;
  for (const LogEntry& e : ChipOfDut(0).log()) {
    if (e.kind != CycleKind::kCommand) continue;
    if (e.value == 0x30) reads.push_back(e.time);
    if (e.value == 0xFF) resets.push_back(e.time);
  }
  ASSERT_EQ(reads.size(), 2u);  // the reset's READ has no confirm
  ASSERT_EQ(resets.size(), 1u);
  const sim::clock::Nanos inside[3] = {reads[0], reads[1], resets[0]};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(brackets[2 * k].first, 1u);
    EXPECT_EQ(brackets[2 * k + 1].first, 2u);
    EXPECT_LT(brackets[2 * k].second, inside[k]);
    EXPECT_GT(brackets[2 * k + 1].second, inside[k]);
  }
}

}  // namespace
}  // namespace engine_test
