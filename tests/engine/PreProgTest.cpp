// Blocks the scheme wants written before the image: fetched from the host, programmed
// and verified at the first Program after a power-up, passed by the regular Program,
// selected again by the next power-up; beyond the image they get all ones.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

class PreProgTest : public DeviceOpsTest {
 public:
  // The scheme's entries: logical block, physical block on every DUT.
  void Entries(std::vector<std::pair<uint32_t, uint32_t>> entries) {
    entries_ = std::move(entries);
    UseTestScheme();
    Script().pre_prog_count_now = [this] { return count_ ? count_() : static_cast<uint32_t>(entries_.size()); };
    Script().pre_prog_block = [this](uint32_t i, uint32_t phys[4]) {
      for (uint32_t d = 0; d < 4; ++d) phys[d] = entries_.at(i).second;
      return entries_.at(i).first;
    };
    // A block past the scheme's image is the scheme's own: its pages lie in the window
    // the engine hands over for it.
    Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
      if (block < kBlocks) return TestScheme::Live()->BadBlockMgr::PageDataGet(block, page, mode, data, info);
      mode = BadBlockMgr::DATA_MODE_GANG;
      for (uint32_t d = 0; d < 4; ++d) data[d] = info.beg_data_p + size_t{page} * layout_.PageBytes();
    };
  }
  // The small-page chip in every socket (a block is an eighth of this build's), the
  // host's image of `blocks` blocks; Build and Start follow.
  void Image(uint32_t blocks) {
    UseChip(sim::nand::TestDeviceX16SmallPage());
    image_ = MakeImage(blocks, 3);
    config_.host.image = image_;
  }
  void StartWithLogs() {
    Build();
    Start(true);
  }
  // The blocks DUT d programmed, in order, each once however many pages it got.
  std::vector<uint32_t> ProgrammedBlocks(uint32_t dut) {
    std::vector<uint32_t> blocks;
    for (uint32_t row : ProgrammedPages(dut))
      if (blocks.empty() || blocks.back() != row >> 12) blocks.push_back(row >> 12);
    return blocks;
  }
  uint32_t ReadsOf(uint32_t dut, uint32_t block) {
    uint32_t n = 0;
    for (uint32_t row : CommandRows(dut, 0x00))
      if (row >> 12 == block) ++n;
    return n;
  }
  int ProgramAll(uint32_t blocks) {
    const Outcome out = Program(Window(0, blocks));
    EXPECT_FALSE(out.abort) << out.abort->Text();
    return out.result;
  }
  // The host applies what was staged when its next operation starts.
  bool SelectedNow(uint32_t sector) {
    Host().BeginOperation();
    Host().EndOperation();
    return Host().Selected(1, sector);
  }
  void PowerCycle() {
    EXPECT_FALSE(Run([&] { engine_->PowerDown(); }));
    PowerUp();
  }

  std::vector<std::pair<uint32_t, uint32_t>> entries_;
  std::function<uint32_t()> count_;
  bool grown_ = false;
};

TEST_F(PreProgTest, BlocksAreWrittenFirstAndPassedByTheRegularProgram) {
  // Block 2 lies in the image; block 4 is the first past its end; 1023 far beyond it.
  Entries({{2, 2}, {4, 4}, {1023, 15}});
  Image(4);
  StartWithLogs();
  EXPECT_EQ(ProgramAll(4), ALG_OK);
  for (uint32_t dut = 0; dut < 4; ++dut) {
    SCOPED_TRACE(testing::Message() << "DUT " << dut);
    EXPECT_EQ(ProgrammedBlocks(dut), (std::vector<uint32_t>{2, 4, 15, 0, 1, 3}));
    EXPECT_EQ(ReadsOf(dut, 2), layout_.pages) << "verified once";
    const std::vector<uint8_t> dump = Dump(dut, kBlocks);
    EXPECT_TRUE(std::vector<uint8_t>(dump.begin(), dump.begin() + 4 * layout_.BlockBytes()) == image_);
    for (uint32_t b : {4u, 15u}) EXPECT_TRUE(ChipOfDut(dut).BlockErased(b)) << "block " << b;
  }
  EXPECT_EQ(LogLines("PreProgVeriBlocks() LogicBlock"),
            (std::vector<std::string>{"PreProgVeriBlocks() LogicBlock 2, ImageSize 0x10800",
                                      "PreProgVeriBlocks() LogicBlock 4, ImageSize 0x10800",
                                      "PreProgVeriBlocks() LogicBlock 1023, ImageSize 0x10800"}));
  EXPECT_EQ(Host().ImageBufGetCalls(), 1u);
  EXPECT_FALSE(SelectedNow(2));
  EXPECT_TRUE(SelectedNow(4));
  EXPECT_TRUE(SelectedNow(1023));
  PowerCycle();
  EXPECT_TRUE(SelectedNow(2));
  EXPECT_TRUE(Reports().empty());
}

// A failure ends the Program with it; the next Program runs the first-Program tasks
// again and writes the block, which is then passed by. On an FPGA with a page state
// machine the block is still the processor's, and so is the status of its pages.
struct RetryFpga {
  const char* name;
  uint32_t version, revision;
};

class PreProgRetryTest : public PreProgTest, public testing::WithParamInterface<RetryFpga> {};

TEST_P(PreProgRetryTest, AFailureIsReturnedAndTheNextProgramRetries) {
  config_.fpga.version = GetParam().version;
  config_.fpga.revision = GetParam().revision;
  Entries({{2, 2}});
  Image(4);
  config_.host.report_policy = sim::ReportPolicy::kStop;
  sim::nand::Fault fail;
  fail.kind = sim::nand::FaultKind::kProgramFail;
  fail.block = 2;
  fail.page = 3;
  fail.times = 1;
  SocketConfig(1).faults = {fail};
  StartWithLogs();
  EXPECT_EQ(ProgramAll(4), ALG_PROGRAM_FAIL);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"PROGRAM mask 0x02 address 0x00002004 data 0x00C0: stop"}));
  EXPECT_EQ(ProgrammedBlocks(0), (std::vector<uint32_t>{2})) << "no image block";
  EXPECT_TRUE(SelectedNow(2));
  ClearChipLogs();
  EXPECT_EQ(ProgramAll(4), ALG_OK);
  EXPECT_EQ(ProgrammedBlocks(1), (std::vector<uint32_t>{2, 0, 1, 3}));
  EXPECT_TRUE(Blocks(Dump(1, 4), 2) == Blocks(image_, 2));
  EXPECT_FALSE(SelectedNow(2));
}

INSTANTIATE_TEST_SUITE_P(Fpgas, PreProgRetryTest,
                         testing::Values(RetryFpga{"standard", 0x0008, 0}, RetryFpga{"page_state_machine", 0xF116, 4}),
                         [](const testing::TestParamInfo<RetryFpga>& info) { return std::string(info.param.name); });

// Initialize sized the flags for one entry; at the Program the scheme has eight.
TEST_F(PreProgTest, AGrowingCountStaysWithinTheFlags) {
  count_ = [&] { return grown_ ? 8u : 1u; };
  Entries({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
  Image(8);
  StartWithLogs();
  grown_ = true;
  EXPECT_EQ(ProgramAll(8), ALG_OK);
  EXPECT_EQ(ProgrammedBlocks(0), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7})) << "each once";
  for (uint32_t b = 0; b < 8; ++b) EXPECT_FALSE(SelectedNow(b)) << "block " << b;
  PowerCycle();
  for (uint32_t b = 0; b < 8; ++b) EXPECT_TRUE(SelectedNow(b)) << "block " << b;
}

TEST_F(PreProgTest, BadAnswersEndTheProgramBeforeABlockIsWritten) {
  struct Row {
    const char* name;
    std::function<void(PreProgTest&)> set_up;      // before Build
    std::function<void(PreProgTest&)> before_op;  // before the Program
    std::optional<uint32_t> code;                  // the abort's, else the result below
    std::string message;
    int result = ALG_OK;
  };
  const Row rows[] = {
      {"no memory for the block", nullptr, [](PreProgTest& t) { t.Host().RefuseMemAlloc(); }, ERR_RUNTIME,
       "No Enough Memory!"},
      {"no memory for more flags", [](PreProgTest& t) { t.count_ = [&t] { return t.grown_ ? 8u : 1u; }; },
       [](PreProgTest& t) {
         t.grown_ = true;
         t.Host().RefuseMemAlloc(2);
       },
       ERR_RUNTIME, "No Enough Memory!"},
      {"short image data", [](PreProgTest& t) { t.config_.host.image_short = sim::ShortImageRead{1, 100}; }, nullptr,
       ERR_CONFIG, "ImageBufGet Failed"},
      {"an image size that is no number",
       [](PreProgTest& t) { t.config_.host.image_size_text = "67584 bytes"; }, nullptr, ERR_CONFIG,
       "Image size \"67584 bytes\" is not a decimal number"},
      {"a physical block past the device", [](PreProgTest& t) { t.entries_[0].second = kBlocks; }, nullptr,
       ERR_CONFIG, "Pre-programmed block 16 of DUT1 is not on the device"},
      {"a stop request", [](PreProgTest& t) { t.config_.host.sys_evt_stop = sim::SysEvtStop{1, sim::CountScope::kOperation}; },
       nullptr, std::nullopt, "", ALG_STOPPED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    count_ = nullptr;
    grown_ = false;
    Entries({{2, 2}, {1, 1}, {3, 3}, {0, 0}, {4, 4}, {5, 5}, {6, 6}, {7, 7}});
    Image(8);
    if (row.set_up) row.set_up(*this);
    StartWithLogs();
    if (row.before_op) row.before_op(*this);
    const Outcome out = Program(Window(0, 8));
    if (row.code) {
      ExpectAbort(out.abort, *row.code, "StdNand", row.message);
    } else {
      EXPECT_FALSE(out.abort) << out.abort->Text();
      EXPECT_EQ(out.result, row.result);
    }
    for (uint32_t dut = 0; dut < 4; ++dut) EXPECT_TRUE(ProgrammedPages(dut).empty()) << "DUT " << dut;
    EXPECT_TRUE(SelectedNow(2));
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
