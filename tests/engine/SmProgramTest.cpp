// Program through the page state machine: failing pages reach the host as the machine
// reports them, the host's answer decides, pages the scheme gives per socket go through
// the processor, and the bus comes back to the processor whatever ends the Program.
#include "ErrorCodes.h"
#include "SmPathFixture.h"

namespace engine_test {
namespace {

using sim::nand::Fault;
using sim::nand::FaultKind;

uint32_t Address(uint32_t block, uint32_t page) { return block << 12 | page; }

Fault ProgramFail(uint32_t block, uint32_t page) {
  Fault f;
  f.kind = FaultKind::kProgramFail;
  f.block = block;
  f.page = page;
  return f;
}

class SmProgramTest : public SmPathTest {};

TEST_F(SmProgramTest, FailingPagesAreReportedAsTheMachineSeesThem) {
  // Reports naming socket 2 (DUT 2) are answered "stop", the others "go on".
  config_.host.report_policy = sim::ReportPolicy::kStopForSocket;
  config_.host.report_stop_socket = sim::SocketOfDut(2);
  Build();
  Start();
  image_ = MakeImage(7, 5);
  Inject(1, ProgramFail(5, 7));
  Inject(1, ProgramFail(5, 63));

  // The machine's DUT-timeout mask; a page's failure names the page after it, the
  // block's last page one past the block. The chip still shows FAIL for its last page
  // when the processor's status check follows the loop.
  EXPECT_EQ(Program(Window(4, 2)).result, ALG_OK);
  const auto reports = ReportsOf(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 3u) << testing::PrintToString(Reports());
  EXPECT_EQ(reports[0].mask, 0x22);
  EXPECT_EQ(reports[0].address, Address(5, 8));
  EXPECT_EQ(reports[1].mask, 0x22);
  EXPECT_EQ(reports[1].address, Address(5, 64));
  EXPECT_EQ(reports[2].mask, 0x02);
  EXPECT_EQ(reports[2].address, 0u);
  for (uint32_t dut = 0; dut < 4; ++dut) {
    for (uint32_t page = 0; page < kPages; ++page) {
      const bool failed = dut == 1 && (page == 7 || page == 63);
      EXPECT_EQ(ChipPage(dut, 5, page), failed ? ImagePage(Erased(), 0, 0) : ImagePage(image_, 5, page))
          << "DUT " << dut << " page " << page;
    }
    EXPECT_EQ(ChipPage(dut, 4, 20), ImagePage(image_, 4, 20)) << dut;
  }

  // Stop: the Program ends with the failure and starts no further page.
  Inject(2, ProgramFail(6, 3));
  EXPECT_EQ(Program(Window(6, 1)).result, ALG_PROGRAM_FAIL);
  const auto more = ReportsOf(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(more.size(), 4u);
  EXPECT_EQ(more[3].mask, 0x44);
  EXPECT_EQ(more[3].address, Address(6, 4));
  for (uint32_t dut = 0; dut < 4; ++dut) {
    EXPECT_EQ(ChipPage(dut, 6, 2), ImagePage(image_, 6, 2)) << dut;
    EXPECT_EQ(ChipPage(dut, 6, 4), ImagePage(Erased(), 0, 0)) << dut;
  }
}

TEST_F(SmProgramTest, SetModePagesGoThroughTheProcessor) {
  // Block 1: page 2 in set mode for DUTs 0 and 2 only, page 3 in set mode for all;
  // everything else one buffer for all. DUT 3 fails the all-socket set-mode page.
  UseTestScheme();
  image_ = MakeImage(2, 9);
  for (uint32_t d = 0; d < 4; ++d) own_[d] = ImagePage(MakeImage(1, 40 + d), 0, 1);
  Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo&) {
    const bool set = block == 1 && (page == 2 || page == 3);
    mode = set ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG;
    for (uint32_t d = 0; d < 4; ++d) {
      data[d] = set ? own_[d].data() : image_.data() + size_t{block} * layout_.BlockBytes() + size_t{page} * layout_.PageBytes();
      if (set && page == 2 && (d == 1 || d == 3)) data[d] = nullptr;
    }
  };
  Build();
  Start();
  Inject(3, ProgramFail(1, 3));
  EXPECT_EQ(Program(Window(0, 2)).result, ALG_OK);
  // The processor's page reports at once, with its own address.
  const auto reports = ReportsOf(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u) << testing::PrintToString(Reports());
  EXPECT_EQ(reports[0].mask, 0x8);
  EXPECT_EQ(reports[0].address, Address(1, 3));
  for (uint32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(ChipPage(d, 1, 2), d == 1 || d == 3 ? ImagePage(Erased(), 0, 0) : own_[d]) << d;
    EXPECT_EQ(ChipPage(d, 1, 3), d == 3 ? ImagePage(Erased(), 0, 0) : own_[d]) << d;
    EXPECT_EQ(ChipPage(d, 1, 4), ImagePage(image_, 1, 4)) << d;
    EXPECT_EQ(ChipPage(d, 0, 63), ImagePage(image_, 0, 63)) << d;
  }
  // Two pages by the processor, the others by the machine.
  EXPECT_EQ(Sm().Programs(), 2u * kPages - 2u);
}

TEST_F(SmProgramTest, AnAbortGivesTheBusBack) {
  // An image page with a bad-block mark where the chips keep theirs ends the Program.
  Build();
  Start();
  image_ = MakeImage(3, 2);
  const size_t mark = size_t{2} * layout_.BlockBytes() + layout_.main_words * layout_.bus_bytes;
  image_[mark] = image_[mark + 1] = 0x00;
  const Outcome out = Program(Window(0, 3));
  ExpectAbort(out.abort, ERR_RUNTIME, "StdNand", "Datafile has invalid bad block mark: blk=2, page=0\n");
  EXPECT_EQ(SmReg(sim::sm_reg::kDataMask), 0u);
  // The next Program resets the machine and works.
  image_[mark] = image_[mark + 1] = 0xFF;
  EXPECT_EQ(Program(Window(2, 1)).result, ALG_OK);
  EXPECT_EQ(ChipPage(0, 2, 0), ImagePage(image_, 2, 0));
}

TEST_F(SmProgramTest, AWindowPastTheSchemesBlocks) {
  Build();
  Start(true);
  image_ = MakeImage(kBlocks + 1, 1);
  ASSERT_EQ(Program(Window(0, 1)).result, ALG_OK);  // the first Program's tasks
  // The state-machine loops return before their own resets, the processor's do not; the
  // dispatchers' resets run on both.
  const auto resets = [&](const std::function<int()>& op) {
    ClearChipLogs();
    EXPECT_EQ(op(), ALG_OK);
    uint32_t n = 0;
    for (const sim::nand::LogEntry& e : Commands(0)) n += e.value == 0xFF;
    return n;
  };
  const auto program = [&] { return Program(Window(kBlocks, 1)).result; };
  const auto verify = [&] { return Verify(Window(kBlocks, 1), 11).result; };
  const uint32_t smProgram = resets(program), smVerify = resets(verify);
  // The window is clipped to the scheme's 12 image blocks.
  EXPECT_EQ(TraceLines("Program_SM()"), (std::vector<std::string>{"StdNand::Program_SM() blk 0 to 0",
                                                                   "StdNand::Program_SM() blk 16 to 11"}));
  ForceStdPath(true);
  EXPECT_EQ(resets(program), smProgram + 2);
  EXPECT_EQ(resets(verify), smVerify + 1);
  ForceStdPath(false);
}

}  // namespace
}  // namespace engine_test
