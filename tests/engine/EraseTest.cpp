// Erase: the whole-device walk around the factory bad blocks, failure reports and the
// host's answer, the reset options and the walk through the scheme.
#include <algorithm>
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"

namespace engine_test {
namespace {

using AT = AlgorithmTypes;

class EraseTest : public DeviceOpsTest {
 protected:
  std::vector<uint32_t> AllBlocks() {
    std::vector<uint32_t> all;
    for (uint32_t b = 0; b < kBlocks; ++b) all.push_back(b);
    return all;
  }
  std::vector<uint32_t> AllBut(const std::vector<uint32_t>& skip) {
    std::vector<uint32_t> out;
    for (uint32_t b : AllBlocks())
      if (std::find(skip.begin(), skip.end(), b) == skip.end()) out.push_back(b);
    return out;
  }
  static sim::nand::Fault EraseFail(uint32_t block, uint32_t times = 0) {
    sim::nand::Fault f;
    f.kind = sim::nand::FaultKind::kEraseFail;
    f.block = block;
    f.times = times;
    return f;
  }
};

// DUT2's factory bad blocks keep their marks: its socket sits out exactly those blocks,
// so their failures are nobody's. Without a scheme they are erased on every socket, and
// a failing one fails the erase.
TEST_F(EraseTest, FactoryBadBlocksAreLeftOutUnlessNoSchemeIsSelected) {
  struct Row {
    const char* name;
    uint32_t handling_type;
    std::vector<uint32_t> dut2_erased;
    std::vector<std::string> dut2_switches;
    int result;
    std::vector<std::string> reports;
  };
  const Row rows[] = {
      {"scheme 1", 1, AllBut({3, 5, 6}), {"off 2", "on 2", "off 2", "on 2", "off 2", "on 2"}, ALG_OK, {}},
      {"no scheme", 0, {0, 1, 2, 3, 4, 5, 6}, {}, ALG_ERASE_FAIL,
       {"ERASE mask 0x04 address 0x00006000 data 0x00C0: stop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    Set("Bad block handling type", row.handling_type);
    config_.host.report_policy = sim::ReportPolicy::kStop;
    SocketConfig(0).factory_marks = {MarkAt(3)};
    SocketConfig(2).factory_marks = {MarkAt(3), MarkAt(5), MarkAt(6)};
    SocketConfig(2).faults = {EraseFail(6)};
    Ready();
    EXPECT_EQ(Erase(), row.result);
    EXPECT_EQ(ErasedBlocks(2), row.dut2_erased);
    std::vector<std::string> dut2, others;
    for (const std::string& s : SocketSwitches()) (s.back() == '2' ? dut2 : others).push_back(s);
    EXPECT_EQ(dut2, row.dut2_switches);
    if (row.handling_type) {
      EXPECT_EQ(others, (std::vector<std::string>{"off 4", "on 4"}));
      EXPECT_EQ(ErasedBlocks(0), AllBut({3}));
    } else {
      EXPECT_TRUE(others.empty());
    }
    for (uint32_t b : {3u, 5u})
      EXPECT_EQ(Word(2, b, 0, 1024) == 0x0000, row.handling_type != 0) << "mark of block " << b;
    EXPECT_EQ(Reports(), row.reports);
    ExpectSocketsOn();
    Finish();
  }
}

TEST_F(EraseTest, AFailureIsReportedAndTheHostsAnswerDecides) {
  struct Row {
    const char* name;
    sim::ReportPolicy policy;
    bool bad_in_dut3;
    int result;
    std::vector<uint32_t> dut1_erased;
  };
  const Row rows[] = {
      {"go on", sim::ReportPolicy::kGoOn, false, ALG_OK, {}},
      {"stop", sim::ReportPolicy::kStop, false, ALG_ERASE_FAIL, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"stop while DUT3 sits block 9 out", sim::ReportPolicy::kStop, true, ALG_OK, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    config_.host.report_policy = row.policy;
    SocketConfig(0).faults = {EraseFail(9)};
    if (row.bad_in_dut3) SocketConfig(3).factory_marks = {MarkAt(9)};
    Ready();
    EXPECT_EQ(Erase(), row.result);
    const std::string answer = row.policy == sim::ReportPolicy::kStop ? "stop" : "go on";
    EXPECT_EQ(Reports(), (std::vector<std::string>{"ERASE mask 0x01 address 0x00009000 data 0x00C0: " + answer}));
    EXPECT_EQ(ErasedBlocks(1), row.dut1_erased.empty() ? AllBlocks() : row.dut1_erased);
    ExpectSocketsOn();
    Finish();
  }
}

// timing_flags bit 3: one device reset after the walk instead of a die reset after each
// block; erase_timeout 0 still reads the status once.
TEST_F(EraseTest, ResetsAndStatusReadsFollowTheDeviceOptions) {
  struct Row {
    const char* name;
    uint32_t timing_flags;
    uint32_t erase_timeout;
    uint64_t resets;
    std::vector<std::string> reports;
  };
  const Row rows[] = {
      {"die reset after each block", 0x0, 30000, kBlocks, {}},
      {"one device reset at the end", 0x8, 30000, 1, {}},
      {"no polls allowed", 0x0, 0, kBlocks, {"ERASE mask 0x0F address 0x00000000 data 0x00C0: stop"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    SetFlags(0x1, row.timing_flags, 0);
    device_.parms.erase_timeout = row.erase_timeout;
    if (!row.erase_timeout) config_.host.report_policy = sim::ReportPolicy::kStop;
    Ready();
    ChipOfDut(0).ResetCounters();
    const int result = Erase();
    EXPECT_EQ(Reports(), row.reports);
    if (row.reports.empty()) {
      EXPECT_EQ(result, ALG_OK);
      EXPECT_EQ(ChipOfDut(0).counters().Of(sim::nand::CommandKind::kReset), row.resets);
      EXPECT_EQ(ChipOfDut(0).counters().blocks_erased, kBlocks);
    } else {
      // The one read came while the chips were still erasing block 0.
      EXPECT_EQ(result, ALG_ERASE_FAIL);
      EXPECT_EQ(ErasedBlocks(0), (std::vector<uint32_t>{0}));
    }
    Finish();
  }
}

// Through the scheme: only its logical blocks, each on the physical block the scheme
// gives every DUT, and only those the host selects.
TEST_F(EraseTest, TheSchemeWalkErasesTranslatedBlocks) {
  struct Row {
    const char* name;
    uint32_t chip_flags;
    bool scheme_asks;
  };
  const Row rows[] = {{"chip_flags bit 0", 0x1, false}, {"the scheme asks", 0x0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    SetFlags(0x1, 0, row.chip_flags);
    Script().blocks_prog = [] { return 4u; };
    Script().translate = [](uint32_t logical, uint32_t phys[4]) {
      for (uint32_t d = 0; d < 4; ++d) phys[d] = logical + (d == 1 ? 6 : 0);
    };
    if (row.scheme_asks) Script().bbm_style_erase = true;
    config_.host.selection[0] = std::vector<bool>(1024, true);
    config_.host.selection[0][2] = false;
    Ready();
    EXPECT_EQ(Erase(), ALG_OK);
    EXPECT_EQ(ErasedBlocks(0), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(ErasedBlocks(1), (std::vector<uint32_t>{6, 7, 9}));
    Finish();
  }
}

TEST_F(EraseTest, AStopRequestEndsTheWalk) {
  config_.host.sys_evt_stop = sim::SysEvtStop{5, sim::CountScope::kOperation};
  Ready();
  EXPECT_EQ(Erase(), ALG_STOPPED);
  EXPECT_EQ(ErasedBlocks(0), (std::vector<uint32_t>{0, 1, 2, 3}));
  ExpectSocketsOn();
}

}  // namespace
}  // namespace engine_test
