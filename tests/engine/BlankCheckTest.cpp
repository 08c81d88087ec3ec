// Blank check: every word reported on its own, the host's answer, the blocks and sockets
// a scheme leaves out, and what the check takes from the host.
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

// The processor reads every word of every page; the page state machine compares the
// pages against one erased page and reports a page once.
struct BlankFpga {
  const char* name;
  uint32_t version, revision;
  bool machine;
};

class BlankCheckTest : public DeviceOpsTest, public testing::WithParamInterface<BlankFpga> {
 public:
  void SetUp() override {
    DeviceOpsTest::SetUp();
    UseFpga();
  }
  void UseFpga() {
    config_.fpga.version = GetParam().version;
    config_.fpga.revision = GetParam().revision;
  }
  bool Machine() const { return GetParam().machine; }
};

TEST_P(BlankCheckTest, EveryWordThatIsNotErasedIsReported) {
  struct Row {
    const char* name;
    sim::ReportPolicy policy;
    bool programmed;
    int result;
  };
  const Row rows[] = {
      {"fresh chips", sim::ReportPolicy::kStop, false, ALG_OK},
      {"host goes on", sim::ReportPolicy::kGoOn, true, ALG_OK},
      {"host stops", sim::ReportPolicy::kStop, true, ALG_BLANK_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseFpga();
    config_.host.report_policy = row.policy;
    UseTestScheme();
    Script().blocks_prog = [] { return 2u; };
    Ready();
    // Two words of one page on DUT 2, one of them in the spare area.
    if (row.programmed) {
      Poke(2, 1, 7, 3, 0xFFFE);
      Poke(2, 1, 7, 1030, 0x7FFF);
    }
    EXPECT_EQ(BlankCheck(), row.result);
    std::vector<std::string> reports;
    if (row.programmed) {
      const std::string answer = row.policy == sim::ReportPolicy::kStop ? "stop" : "go on";
      if (Machine()) {
        reports.push_back("BLANK_CHECK mask 0x04 address 0x00001007 data 0xFFFF: " + answer);
      } else {
        reports.push_back("BLANK_CHECK mask 0x04 address 0x0000100A data 0xFFFF: " + answer);
        if (row.policy == sim::ReportPolicy::kGoOn)
          reports.push_back("BLANK_CHECK mask 0x04 address 0x0000140D data 0xFFFF: go on");
      }
    }
    EXPECT_EQ(Reports(), reports);
    // Every page of the scheme's blocks, or up to the failing one.
    EXPECT_EQ(ChipOfDut(0).counters().pages_read, row.result ? kPages + 8 : 2 * kPages);
    ExpectSocketsOn();
    Finish();
  }
}

// A scheme that writes some blocks itself names the blocks and sockets to check through
// page 0 of each block: none skips the block, some check only those sockets.
TEST_P(BlankCheckTest, TheSchemesExclusionsLeaveBlocksAndSocketsOut) {
  UseTestScheme();
  Script().disturb_blank_check = true;
  Script().blocks_prog = [] { return 4u; };
  std::vector<uint8_t> page(2112, 0xFF);
  Script().page_data = [&](uint32_t block, uint32_t, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                           ImagePageInfo& info) {
    // The window is the scratch buffer: its page 0 lies where the engine put it.
    EXPECT_EQ(info.first_sector, block);
    EXPECT_EQ(info.data_offset, block * kPages * 2112);
    EXPECT_EQ(info.end_data_p - info.beg_data_p + 1, 2 * 2112);
    mode = block == 2 ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG;
    for (uint32_t d = 0; d < 4; ++d) data[d] = nullptr;
    if (block == 1) return;
    if (block == 2) {
      data[0] = data[2] = info.beg_data_p;
      return;
    }
    data[0] = page.data();
  };
  Ready();
  Poke(1, 1, 0, 0, 0x0000);  // block 1: left out
  Poke(1, 2, 0, 0, 0x0000);  // block 2: DUT 1 left out
  Poke(2, 2, 3, 0, 0x0000);  // block 2: DUT 2 checked
  Poke(3, 3, 0, 0, 0x0000);  // block 3: checked everywhere
  EXPECT_EQ(BlankCheck(), ALG_OK);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"BLANK_CHECK mask 0x04 address 0x00002003 data 0xFFFF: go on",
                                                 "BLANK_CHECK mask 0x08 address 0x00003000 data 0xFFFF: go on"}));
  EXPECT_EQ(ChipOfDut(1).counters().pages_read, 2 * kPages);
  EXPECT_EQ(SocketSwitches(), (std::vector<std::string>{"off 3", "off 1", "on 3", "on 1"}));
  ExpectSocketsOn();
}

TEST_P(BlankCheckTest, ARefusedScratchBufferIsReported) {
  UseTestScheme();
  Script().disturb_blank_check = true;
  Ready();
  Host().RefuseMemAlloc();
  const std::optional<sim::AbortRecord> abort = Run([&] { Engine().BlankCheck(); });
  ExpectAbort(abort, ERR_RUNTIME, "StdNand", "No Enough Memory!");
  EXPECT_EQ(ChipOfDut(0).counters().pages_read, 0u);
  ExpectSocketsOn();
}

TEST_P(BlankCheckTest, AStopRequestEndsTheCheck) {
  config_.host.sys_evt_stop = sim::SysEvtStop{3, sim::CountScope::kOperation};
  Ready();
  EXPECT_EQ(BlankCheck(), ALG_STOPPED);
  // The machine's check asks once more before its first block.
  EXPECT_EQ(ChipOfDut(0).counters().pages_read, (Machine() ? 1 : 2) * kPages);
  ExpectSocketsOn();
}

INSTANTIATE_TEST_SUITE_P(Fpgas, BlankCheckTest,
                         testing::Values(BlankFpga{"processor", 0x0008, 0, false},
                                         BlankFpga{"page_state_machine", 0xF116, 4, true}),
                         [](const testing::TestParamInfo<BlankFpga>& info) { return std::string(info.param.name); });

// "Verify Level" shortens the machine's check to the first pages of each block; the
// processor checks every page.
class MachineBlankCheckTest : public DeviceOpsTest {};

TEST_F(MachineBlankCheckTest, VerifyLevelShortensTheCheck) {
  config_.fpga.version = 0xF116;
  config_.fpga.revision = 4;
  Set("Verify Level", 50);
  UseTestScheme();
  Script().blocks_prog = [] { return 2u; };
  Ready();
  Poke(0, 0, 31, 5, 0xFFFE);  // checked
  Poke(0, 1, 32, 5, 0xFFFE);  // past the checked half
  EXPECT_EQ(BlankCheck(), ALG_OK);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"BLANK_CHECK mask 0x01 address 0x0000001F data 0xFFFF: go on"}));
  EXPECT_EQ(ChipOfDut(1).counters().pages_read, kPages);
  EXPECT_EQ(TraceLines("Checking"),
            (std::vector<std::string>{"StdNand::BlankCheck_SM() - Checking 32 device pages per device block"}));
}

}  // namespace
}  // namespace engine_test
