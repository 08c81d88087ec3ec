// Busy times against the poll budgets, as the virtual clock prices a poll, and a chip
// that never gets ready.
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ErrorCodes.h"
#include "clock/Clock.h"

namespace engine_test {
namespace {

using sim::nand::EventCode;

class TimingTest : public EngineTest {
 protected:
  // One busy poll: a gang read on the FPGA's chip select and a spin of 10.
  static sim::clock::Nanos PollCost() { return sim::clock::FpgaAccessCost() + 10 * sim::clock::kSpinCost; }

  // Going on after a timeout, the engine talks to a chip that is still busy; what the
  // chip makes of that follows from the first violation, which must be one to a busy
  // die. They are cleared so that the teardown does not count them.
  void AcceptBusyViolations(uint32_t dut) {
    for (const sim::nand::Event& e : ChipOfDut(dut).events()) {
      if (!sim::nand::IsViolation(e.code)) continue;
      EXPECT_TRUE(e.code == EventCode::kReadBeforeReady || e.code == EventCode::kCommandWhileBusy) << e.text;
      break;
    }
    ChipOfDut(dut).ClearEvents();
  }
};

TEST_F(TimingTest, ReadAndResetTimesAgainstTheirPollBudgets) {
  struct Row {
    const char* name;
    bool reset;     // t_rst against the reset budget, else t_r against the read budget
    double share;   // of the budget
    bool timeouts;  // READ reports expected
  };
  const Row rows[] = {
      {"tR at 95 %", false, 0.95, false},
      {"tR at 120 %", false, 1.20, true},
      {"tRST at 95 %", true, 0.95, false},
      {"tRST at 120 %", true, 1.20, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    const uint32_t budget = row.reset ? device_.params.reset_timeout : device_.params.read_timeout;
    const auto busy = static_cast<sim::clock::Nanos>(row.share * budget * PollCost());
    for (auto& socket : config_.sockets) (row.reset ? socket->timings.t_rst : socket->timings.t_r) = busy;
    Build();
    Initialize();
    PowerUp();
    if (!row.timeouts) {
      EXPECT_TRUE(Reports().empty());
    } else {
      // The timeouts; going on, the engine then reads status as marks, and the scheme
      // may report what it makes of them.
      std::vector<std::string> timeouts;
      for (const sim::FailReportRecord& r : Host().FailReports())
        if (r.op == AlgorithmTypes::READ && r.mask == 0xF) timeouts.push_back(r.Text());
      ASSERT_FALSE(timeouts.empty());
      if (row.reset) {
        // Every reset reports at address 0.
        const std::set<std::string> kinds(timeouts.begin(), timeouts.end());
        EXPECT_EQ(kinds, (std::set<std::string>{"READ mask 0x0F address 0x00000000 data 0x0000: go on"}));
      } else {
        // Every mark read reports at its block and page.
        ASSERT_EQ(timeouts.size(), 2u * kBlocks);
        EXPECT_EQ(timeouts[0], "READ mask 0x0F address 0x00000000 data 0x0000: go on");
        EXPECT_EQ(timeouts[3], "READ mask 0x0F address 0x00001001 data 0x0000: go on");
      }
      for (uint32_t d = 0; d < 4; ++d) AcceptBusyViolations(d);
    }
    Finish();
  }
}

TEST_F(TimingTest, AChipStuckBusyAtPowerUpIsReportedAndTheHostDecides) {
  for (sim::ReportPolicy policy : {sim::ReportPolicy::kStop, sim::ReportPolicy::kGoOn}) {
    const bool stop = policy == sim::ReportPolicy::kStop;
    SCOPED_TRACE(stop ? "host stops" : "host goes on");
    Defaults();
    config_.host.report_policy = policy;
    sim::nand::Fault stuck;
    stuck.kind = sim::nand::FaultKind::kStuckBusy;
    stuck.command = sim::nand::CommandKind::kReset;
    SocketConfig(1).faults = {stuck};
    Build();
    Initialize();
    const std::optional<sim::AbortRecord> abort = Run([&] { Engine().PowerUp(); });
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().front(),
              std::string("READ mask 0x02 address 0x00000000 data 0x0000: ") + (stop ? "stop" : "go on"));
    if (stop) {
      ExpectAbort(abort, ERR_RUNTIME, "StdNand_AutoID", "Unknown error calling ResetDie");
      EXPECT_EQ(Reports().size(), 1u);
    } else {
      EXPECT_FALSE(abort) << abort->Text();
      for (const sim::FailReportRecord& r : Host().FailReports()) EXPECT_EQ(r.mask & 0x2, 0x2) << r.Text();
    }
    AcceptBusyViolations(1);
    Finish();
  }
}

TEST_F(TimingTest, AMarkReadTheHostWillNotWaitForEndsThePowerUp) {
  config_.host.report_policy = sim::ReportPolicy::kStop;
  for (auto& socket : config_.sockets) socket->timings.t_r = 2 * device_.params.read_timeout * PollCost();
  Build();
  Initialize();
  ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, "StdNand_AutoID",
              "Unknown error calling BadBlockMemUpdate");
  EXPECT_EQ(Reports(), (std::vector<std::string>{"READ mask 0x0F address 0x00000000 data 0x0000: stop"}));
  EXPECT_TRUE(Host().Calls().back().Text() == "BBScanDoneSet(1)") << Host().Calls().back().Text();
  for (uint32_t d = 0; d < 4; ++d) AcceptBusyViolations(d);
}

}  // namespace
}  // namespace engine_test
