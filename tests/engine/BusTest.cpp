// The shared bus machinery: failure reports, support queries, address cycles, the busy
// poll and switching sockets.
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"

namespace engine_test {
namespace {

using AT = AlgorithmTypes;

class BusTest : public EngineTest {
 protected:
  // Initialized and powered up on the default scenario.
  void Ready() {
    Build();
    Initialize();
    PowerUp();
  }
  // The address cycles DUT d took since its log was cleared, after command `cmd`.
  std::vector<uint16_t> AddressCyclesAfter(uint32_t dut, uint8_t cmd) {
    std::vector<uint16_t> cycles;
    bool after = false;
    // Collects from the first `cmd` up to the next command of whatever value. The break comes
    // before the comparison, so a repeated `cmd` ends the list instead of adding a second address
    // to it.
    for (const sim::nand::LogEntry& e : ChipOfDut(dut).log()) {
      if (e.kind == sim::nand::CycleKind::kCommand) {
        if (after) break;
        after = e.value == cmd;
      } else if (after && e.kind == sim::nand::CycleKind::kAddress) {
        cycles.push_back(e.value);
      }
    }
    return cycles;
  }
};

// An empty mask is never reported, and the answer tells whether the engine keeps a socket off. A
// mask with bits is always reported, and the answer is true if the host goes on or the engine
// keeps a socket off. In the last row 0xE switches DUT 0 off, so the answer for DUT 1 is true
// although the host says stop.
TEST_F(BusTest, MisCompareReportsAndAnswersByTheSocketsTheEngineKeepsOff) {
  struct Row {
    const char* name;
    sim::ReportPolicy policy;
    uint32_t engine_keeps;  // SetDutsState argument; 0xF keeps every socket
    uint8_t mask;
    bool answer;
    bool reported;
  };
  const Row rows[] = {
      {"empty mask, nothing off", sim::ReportPolicy::kGoOn, 0xF, 0, false, false},
      {"empty mask, a socket off", sim::ReportPolicy::kGoOn, 0xE, 0, true, false},
      {"host goes on", sim::ReportPolicy::kGoOn, 0xF, 0x2, true, true},
      {"host stops", sim::ReportPolicy::kStop, 0xF, 0x2, false, true},
      {"host stops while a socket is off", sim::ReportPolicy::kStop, 0xE, 0x2, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    config_.host.report_policy = row.policy;
    Ready();
    bool answer = false;
    EXPECT_FALSE(Run([&] {
      Engine().SetDutsState(row.engine_keeps);
      answer = Engine().MisCompare(AT::VERIFY, row.mask, 0x5003, 0x1234);
      // Every socket is given back inside the job, so the checks and Finish below start with none
      // kept off.
      Engine().SetDutsState(0xF);
    }));
    EXPECT_EQ(answer, row.answer);
    if (row.reported) {
      ASSERT_EQ(Host().FailReports().size(), 1u);
      const sim::FailReportRecord& r = Host().FailReports().front();
      EXPECT_EQ(r.op, AT::VERIFY);
      EXPECT_EQ(r.mask, row.mask);
      EXPECT_EQ(r.address, 0x5003u);
      EXPECT_EQ(r.data, 0x1234);
      AT::DEV_OP_E op = AT::NO_OP;
      uint64_t value = 0;
      // The 1 is the bit number in mask 0x2, that is DUT 1, and not a socket number: DUT 1 sits in
      // socket 3.
      LM_Phapi::SocketFailStatusGet(1, op, value);
      EXPECT_EQ(op, AT::VERIFY);
      EXPECT_EQ(value, 0x5003u);
    } else {
      EXPECT_TRUE(Host().FailReports().empty());
    }
    Finish();
  }
}

TEST_F(BusTest, IsSupportedAnswersTheImageViewAndTheStreamPathByTheInterface) {
  Build();
  // Pointing `out` at itself gives a value that is surely not null, so the checks can see that the
  // call cleared it.
  void* out = &out;
  AlgImagePaging& view = Engine();
  // Before Initialize the stream path query aborts, yet `out` is already cleared by then.
  ExpectAbort(Run([&] { view.IsSupported(AT::SUPPORT_STREAM_PATH, &out); }), ERR_CONFIG, "StdNand", "");
  EXPECT_EQ(out, nullptr);
  Initialize();
  struct Row {
    AT::ALG_SUPPORT_QUERY_E query;
    bool answer;
  };
  for (const Row& row : {Row{AT::SUPPORT_IMAGE_PAGING, true}, Row{AT::SUPPORT_STREAM_PATH, false},
                         Row{static_cast<AT::ALG_SUPPORT_QUERY_E>(1), false}}) {
    SCOPED_TRACE(row.query);
    out = &out;
    EXPECT_EQ(view.IsSupported(row.query, &out), row.answer);
    EXPECT_EQ(out, nullptr);
    // A null out pointer is allowed and does not change the answer.
    EXPECT_EQ(view.IsSupported(row.query, nullptr), row.answer);
  }
}

TEST_F(BusTest, BlkAddSetSendsEachDutItsOwnRowInTheCyclesOfItsStyle) {
  struct Row {
    uint32_t ale_style;
    bool row_only;
    std::vector<uint16_t> dut1;  // DUT 1: block 6, page 3, row 387 = 0x183
  };
  // Styles 0 and 1 send one column cycle, 2 and 3 send two; the odd styles add a third row cycle.
  // Row-only addresses drop the column cycles. The row goes low byte first: 6 * 64 + 3 = 387 =
  // 0x183 gives 0x83, 0x01.
  const Row rows[] = {
      {0, false, {0x00, 0x83, 0x01}},
      {1, false, {0x00, 0x83, 0x01, 0x00}},
      {2, false, {0x00, 0x00, 0x83, 0x01}},
      {3, false, {0x00, 0x00, 0x83, 0x01, 0x00}},
      {2, true, {0x83, 0x01}},
      {3, true, {0x83, 0x01, 0x00}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "style " << row.ale_style << (row.row_only ? ", row only" : ""));
    Defaults();
    // The first reset uses the device's style, selection tries every set's.
    device_.params.ale_style = row.ale_style;
    for (TDeviceIdTable& set : device_.sets) set.ale_style = row.ale_style;
    for (auto& socket : config_.sockets) socket->geometry.ale_style = row.ale_style;
    Ready();
    const uint8_t cmd = row.row_only ? 0x60 : 0x00;
    for (uint32_t d = 0; d < 4; ++d) {
      ChipOfDut(d).SetLogLimit(64);
      ChipOfDut(d).ClearLog();
    }
    // Four different blocks show that each DUT's row comes from this array and not from the single
    // block argument 6. DUT 3, for example, gets 8 * 64 + 3 = 515 = 0x203, sent as 0x03, 0x02.
    const uint32_t phys[4] = {5, 6, 7, 8};
    int result = -1;
    EXPECT_FALSE(Run([&] {
      Engine().CeSet(PIN_LOW);
      result = Engine().BlkAddSet(cmd, false, 6, phys, 3, 30, row.row_only);
      // A row-only address opens an erase with 0x60, so it is confirmed with 0xD0 and waited for
      // before the reset.
      if (row.row_only) {
        Engine().Command(0xD0);
        Engine().BusyWait(30000, AT::ERASE, 0, true);
      }
      Engine().ResetDevice();
    }));
    EXPECT_EQ(result, 0);
    for (uint32_t d = 0; d < 4; ++d) {
      std::vector<uint16_t> expected = row.dut1;
      const uint32_t rowAddress = phys[d] * kPages + 3;
      // Index of the low row byte, just past the column cycles. The two row bytes are replaced for
      // each DUT; column cycles and a third row cycle stay 0 as in the table.
      const size_t firstRow = row.row_only ? 0 : (row.ale_style <= 1 ? 1 : 2);
      expected[firstRow] = rowAddress & 0xFF;
      expected[firstRow + 1] = (rowAddress >> 8) & 0xFF;
      EXPECT_EQ(AddressCyclesAfter(d, cmd), expected) << "DUT " << d;
    }
    Finish();
  }
}

TEST_F(BusTest, BusyWaitPollsAtMostItsCountAndReportsOnlyWhenAsked) {
  config_.host.report_policy = sim::ReportPolicy::kStop;
  Ready();
  // DUT 1 stays busy from its next RESET on.
  sim::nand::Fault stuck;
  stuck.kind = sim::nand::FaultKind::kStuckBusy;
  stuck.command = sim::nand::CommandKind::kReset;
  ChipOfDut(1).InjectFault(stuck);
  bool resetFailed = false;
  int unreported = -1, none = -1, reported = -1;
  uint64_t readsBefore = 0, readsAfterNone = 0;
  EXPECT_FALSE(Run([&] {
    // The reset starts the fault, so DUT 1 is busy in all three waits below. The unreported wait
    // returns 0 all the same: without a report the caller does not learn of the timeout.
    resetFailed = Engine().ResetDie();
    unreported = Engine().BusyWait(5, AT::PROGRAM, 0x7003, false);
    // The read counter taken on both sides of the wait with count 0 proves that it never samples
    // the bus, which its result of 0 alone would not show.
    readsBefore = programmer_->Nand().GangReads();
    none = Engine().BusyWait(0, AT::PROGRAM, 0x7003, true);
    readsAfterNone = programmer_->Nand().GangReads();
    reported = Engine().BusyWait(5, AT::PROGRAM, 0x7003, true);
  }));
  EXPECT_TRUE(resetFailed);
  EXPECT_EQ(unreported, 0);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(readsAfterNone, readsBefore) << "no poll with a count of 0";
  EXPECT_EQ(reported, 1);
  // The first report comes from ResetDie, the second from the last wait. The other two waits leave
  // none.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"READ mask 0x02 address 0x00000000 data 0x0000: stop",
                                                 "PROGRAM mask 0x02 address 0x00007003 data 0x0000: stop"}));
  // Commands sent to the stuck chip are expected here; any other violation still fails the test.
  for (const sim::nand::Event& e : ChipOfDut(1).events()) {
    EXPECT_TRUE(e.code == sim::nand::EventCode::kCommandWhileBusy || !sim::nand::IsViolation(e.code)) << e.text;
  }
  ChipOfDut(1).ClearEvents();
}

TEST_F(BusTest, SetDutsStateSwitchesBackOnlyWhatItSwitchedOff) {
  Ready();
  // Both start at the opposite of the expected value, so a job that ends early cannot pass.
  bool someOn = false, noneOn = true;
  EXPECT_FALSE(Run([&] {
    Host().SocketStateSet(sim::kSocketOff, 3);  // the host's own: DUT 1
    someOn = Engine().SetDutsState(0x1);        // the engine's: DUTs 2 and 3
    EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0x1);
    EXPECT_TRUE(Engine().MisCompare(AT::READ, 0, 0, 0));
    Engine().SetDutsState(0xF);
    // 0xD is binary 1101: DUTs 2 and 3 are back, while DUT 1, switched off by the host, is left
    // alone. The next MisCompare answers false because only the engine's own switching counts.
    EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0xD) << "DUT 1 stays off";
    EXPECT_FALSE(Engine().MisCompare(AT::READ, 0, 0, 0));
    noneOn = Engine().SetDutsState(0x0);
    Engine().SetDutsState(0xF);
  }));
  EXPECT_TRUE(someOn);
  EXPECT_FALSE(noneOn);
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0xD);
}

}  // namespace
}  // namespace engine_test
