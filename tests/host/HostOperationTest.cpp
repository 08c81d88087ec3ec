// The operation bracket, aborts, stop requests, the call record, the wiring and the
// calls outside the contract.
#include <functional>
#include <set>
#include <utility>

#include "ErrorCodes.h"
#include "HostFixture.h"

namespace {

using host_test::HostTest;
using host_test::SmallConfig;

// ExceptionThrow leaves the module code as a C++ exception. RunOperation catches it and returns it
// as the outcome, so the caller goes on normally and must look at outcome.failed to learn of the
// abort.
TEST_F(HostTest, AnAbortThatReachesTheHostFailsTheOperationWithItsFields) {
  sim::SimHost host(SmallConfig());
  const sim::OperationOutcome outcome = host.RunOperation(sim::kHostOpProgram, [&] {
    host.ExceptionThrow(ERR_CONFIG, 120, "StdNand", "ImageBufGet Failed");
  });
  ASSERT_TRUE(outcome.failed);
  ASSERT_TRUE(outcome.abort);
  EXPECT_EQ(outcome.abort->code, ERR_CONFIG);
  EXPECT_EQ(outcome.abort->line, 120);
  EXPECT_EQ(outcome.abort->file, "StdNand");
  EXPECT_EQ(outcome.abort->message, "ImageBufGet Failed");
  EXPECT_TRUE(outcome.abort->has_message);
  EXPECT_EQ(outcome.abort->Text(), "ERR_CONFIG (552) at StdNand:120: ImageBufGet Failed");
  // Besides the outcome of one operation, the host keeps its own list of raises, which lasts
  // across operations.
  ASSERT_EQ(host.Aborts().size(), 1u);
  EXPECT_TRUE(host.Aborts()[0].reached_host);

  // A raise without a message, and the bracket is free for the next operation.
  const sim::OperationOutcome bare =
      host.RunOperation(sim::kHostOpNone, [&] { host.ExceptionThrow(ERR_NOT_SUPPORTED, 7, "FlashAlg", nullptr); });
  ASSERT_TRUE(bare.failed);
  // A null message is told apart by has_message, and Text() then ends after the line number,
  // without the colon.
  EXPECT_FALSE(bare.abort->has_message);
  EXPECT_EQ(bare.abort->Text(), "ERR_NOT_SUPPORTED (33) at FlashAlg:7");
}

// A raise is logged when it is thrown, but the operation fails only if the exception gets out of
// the module code. A maintainer must therefore not take an entry in Aborts() as proof of a failed
// operation; reached_host makes the difference.
TEST_F(HostTest, AnAbortCaughtInsideTheModuleFailsNothing) {
  sim::SimHost host(SmallConfig());
  bool went_on = false;
  const sim::OperationOutcome caught = host.RunOperation(sim::kHostOpNone, [&] {
    try {
      host.ExceptionThrow(ERR_RUNTIME, 40, "QmpList", "Missing parameter: QMP Partition 1 Start");
    } catch (const HostAbort&) {
    }
    went_on = true;
  });
  EXPECT_TRUE(went_on);
  EXPECT_FALSE(caught.failed);
  EXPECT_FALSE(caught.abort);

  // The same abort raised again, now uncaught: only the second record reached the host.
  const sim::OperationOutcome second = host.RunOperation(sim::kHostOpNone, [&] {
    host.ExceptionThrow(ERR_RUNTIME, 40, "QmpList", "Missing parameter: QMP Partition 1 Start");
  });
  EXPECT_TRUE(second.failed);
  ASSERT_EQ(host.Aborts().size(), 2u);
  EXPECT_FALSE(host.Aborts()[0].reached_host);
  EXPECT_TRUE(host.Aborts()[1].reached_host);
}

// The pointer stays the same before, during and after operations, and only the value behind it
// changes. Module code may thus fetch it once and read it again later.
TEST_F(HostTest, CurrentOpGetIsOnePointerThatTheBracketSets) {
  sim::SimHost host(SmallConfig());
  uint32_t* op = host.CurrentOpGet();
  EXPECT_EQ(*op, sim::kHostOpNone);
  host.RunOperation(sim::kHostOpVerifyAfterProgram, [&] { EXPECT_EQ(*host.CurrentOpGet(), 10u); });
  // Opened by hand rather than through RunOperation, so that the bracket is still open when the
  // second BeginOperation is tried. EndOperation must then close it.
  host.BeginOperation(sim::kHostOpVerifyRead);
  EXPECT_EQ(host.CurrentOpGet(), op);
  EXPECT_EQ(*op, 13u);
  EXPECT_THROW(host.BeginOperation(), std::logic_error);  // operations do not nest
  host.EndOperation();
}

// Once the chosen call is reached, later calls in the same scope ask to stop as well. With job
// scope the count runs on: from call 3, operations of three and two calls answer 0, 0, 1 and 1, 1.
// With operation scope it starts again: from call 2, they answer 0, 1, 1 and 0, 1.
TEST_F(HostTest, SysEvtChkAsksToStopFromTheChosenCall) {
  struct Case {
    const char* what;
    std::optional<sim::SysEvtStop> stop;
    std::optional<uint32_t> op_code;
    // The length of an inner list also sets how many times SysEvtChk is called in that operation.
    std::vector<std::vector<uint32_t>> answers;  // per operation, per call
  } cases[] = {
      {"never", {}, {}, {{0, 0, 0}, {0, 0}}},
      {"from the third call of the job", sim::SysEvtStop{3, sim::CountScope::kJob}, {}, {{0, 0, 1}, {1, 1}}},
      {"from the second call of each operation", sim::SysEvtStop{2, sim::CountScope::kOperation}, {},
       {{0, 1, 1}, {0, 1}}},
      {"from the second call of the operation coded 3 only", sim::SysEvtStop{2, sim::CountScope::kOperation},
       sim::kHostOpProgram, {{0, 0, 0}, {0, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::HostConfig config = SmallConfig();
    config.sys_evt_stop = c.stop;
    config.sys_evt_stop_op_code = c.op_code;
    sim::SimHost host(config);
    uint32_t code = sim::kHostOpNone;
    for (const std::vector<uint32_t>& op : c.answers) {
      std::vector<uint32_t> got;
      // std::exchange passes the present code and leaves kHostOpProgram behind, so the first
      // operation runs as kHostOpNone and the later ones as kHostOpProgram. That is why the last
      // case, limited to the program code, expects no stop in its first operation.
      host.RunOperation(std::exchange(code, sim::kHostOpProgram), [&] {
        // Answers are reduced to 0 or 1, so the table checks only whether a stop is asked for, not
        // which nonzero value says so.
        for (std::size_t i = 0; i < op.size(); ++i) got.push_back(host.SysEvtChk() != 0);
      });
      EXPECT_EQ(got, op);
    }
  }
}

TEST_F(HostTest, AStopRequestFromOutsideTheOperationStopsAtTheNextSysEvtChk) {
  sim::SimHost host(SmallConfig());
  std::vector<uint32_t> heard;
  // The listener runs after the call has been counted: during the first SysEvtChk it already reads
  // 1, not 0.
  host.OnSysEvtChk([&] { heard.push_back(host.SysEvtChkCalls()); });
  std::vector<uint32_t> answers;
  host.RunOperation(sim::kHostOpNone, [&] {
    answers.push_back(host.SysEvtChk());
    // No sys_evt_stop is configured, so the change from 0 to 1 between the two answers can come
    // only from this request.
    host.RequestStop();
    answers.push_back(host.SysEvtChk());
  });
  EXPECT_EQ(answers, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(heard, (std::vector<uint32_t>{1, 2}));
}

TEST_F(HostTest, SectorAsksAndSettingNamesAreHeard) {
  sim::HostConfig config = SmallConfig();
  config.values["Bad block handling type"] = 1;
  config.strings["Label"] = "x";
  sim::SimHost host(config);
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  host.OnSectorAsk([&](uint32_t kind, uint32_t sector) { asked.emplace_back(kind, sector); });
  host.SectorSelectGet(1, 5);
  host.SectorSelectGet(0, 2);
  uint32_t value = 0;
  char* text = nullptr;
  host.SFValueGet("Bad block handling type", &value);
  // This name is not in the configuration. It must still turn up in SettingsAsked(), which records
  // what was asked for, found or not.
  host.SFValueGet("Verify After Programming", &value);
  host.SFStringGet("Label", &text);
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 5}, {0, 2}}));
  // The names come back as a set, so neither the order nor the number of the asks can be read from
  // it; values and strings share the one set.
  EXPECT_EQ(host.SettingsAsked(), (std::set<std::string>{"Bad block handling type", "Label", "Verify After Programming"}));
}

// Two views of the same calls are compared: CallTexts() holds them all in order, while the
// listeners hear only supply changes and pin levels. PinConfigure, for one, is recorded but does
// not reach the pin listener.
TEST_F(HostTest, CallsAreRecordedInOrderAndWaitAdvancesTheClock) {
  sim::SimHost host(SmallConfig());
  std::vector<std::string> heard;
  host.OnSupply([&](unsigned s, uint16_t level, uint32_t apply) {
    heard.push_back("supply " + std::to_string(s) + " " + std::to_string(level) + " " + std::to_string(apply));
  });
  host.OnPin([&](PIN_NAME_E pin, PIN_LEVEL_E level) {
    heard.push_back("pin " + std::to_string(pin) + " " + std::to_string(level));
  });
  host.PinSetupBegin(16);
  host.PinConfigure(PIN_CE, 1, 1);
  host.PowerSupply1Set(1800, 1);
  host.PowerSupply3Set(1800, 1);
  host.PinLevelSet(PIN_WP, PIN_HIGH, 0, 0);
  host.DevicePoweredSet(true);
  host.BBScanDoneSet(false);
  host.AccessTimingSet(0x21);
  host.OTPSequenceBegin(5);
  host.ReadAccessSet(1);
  const sim::clock::Nanos before = sim::clock::Now();
  host.Wait(50000);
  // Wait counts in microseconds and the clock in nanoseconds: 50000 x 1000 = 50000000.
  EXPECT_EQ(sim::clock::Now() - before, 50000000u);
  host.ReadAccessSet(2);
  host.PowerSupply2Set(0, 1);
  host.SocketStateSet(4, 2);

  // Arguments are written in decimal and flags as 0 or 1, so 0x21 reads 33 and true reads 1.
  EXPECT_EQ(host.CallTexts(), (std::vector<std::string>{
                                  "PinSetupBegin(16)", "PinConfigure(8, 1, 1)", "PowerSupply1Set(1800, 1)",
                                  "PowerSupply3Set(1800, 1)", "PinLevelSet(12, 1, 0, 0)", "DevicePoweredSet(1)",
                                  "BBScanDoneSet(0)", "AccessTimingSet(33)", "OTPSequenceBegin(5)",
                                  "ReadAccessSet(1)", "Wait(50000)", "ReadAccessSet(2)", "PowerSupply2Set(0, 1)",
                                  "SocketStateSet(4, 2)"}));
  // Index 11 is ReadAccessSet(2), the first call after the Wait, so its time stamp must include
  // the whole delay.
  EXPECT_EQ(host.Calls().at(11).at, before + 50000000u);
  EXPECT_EQ(heard, (std::vector<std::string>{"supply 1 1800 1", "supply 3 1800 1", "pin 12 1", "supply 2 0 1"}));
}

TEST_F(HostTest, EventLogKeepsEachLineAsPosted) {
  sim::SimHost host(SmallConfig());
  // The trailing newline must survive, and the empty post below must still make an entry of its
  // own.
  host.EvtLogPost("While an addressed error report, The address is formatted as:\n");
  host.EvtLogPost("");
  EXPECT_EQ(host.EventLog(),
            (std::vector<std::string>{"While an addressed error report, The address is formatted as:\n", ""}));
}

// A stand-in for the FPGA register file that owns the socket states.
class RegisterPort : public sim::SocketStatePort {
 public:
  // Sockets are numbered 1 to 4 and the array from 0, so socket 4 is state[3].
  uint32_t StateGet(uint32_t socket) override { return state[socket - 1]; }
  // The state comes first and the socket second, the same order as in SocketStateSet.
  void StateSet(uint32_t s, uint32_t socket) override { state[socket - 1] = s; }
  // Starts at 0, which is neither on (1) nor off (4), so the check after SetSocketStatePort proves
  // that the host wrote all four entries.
  std::array<uint32_t, 4> state{0, 0, 0, 0};
};

// While a port is installed, it holds the only copy of the socket states: host calls write through
// to it, and changes made in the port show up in the host's answers. Installing and removing a
// port both carry the current states across.
TEST_F(HostTest, ASocketStatePortSharesOneStateWithTheHost) {
  sim::HostConfig config = SmallConfig();
  config.socket_state = {1, 4, 1, 1};
  config.report_policy = sim::ReportPolicy::kSwitchOffGoOn;
  sim::SimHost host(config);
  RegisterPort port;
  host.SetSocketStatePort(&port);
  EXPECT_EQ(port.state, (std::array<uint32_t, 4>{1, 4, 1, 1}));  // the job's states move over

  // State 4 (off) for socket 1, hence the check on index 0.
  host.SocketStateSet(4, 1);
  EXPECT_EQ(port.state[0], 4u);
  port.state[1] = 1;  // the module switched socket 2 on through the register
  EXPECT_EQ(host.SocketStateGet(2), 1u);
  host.SocketFailReport(AlgorithmTypes::ERASE, 0x01, 0x5000, 0);  // DUT 0: socket 4
  // Socket 1 was set off, socket 2 was switched on in the port, socket 3 never changed, and the
  // failure report switched socket 4 off.
  EXPECT_EQ(port.state, (std::array<uint32_t, 4>{4, 1, 1, 4}));

  host.SetSocketStatePort(nullptr);
  // Changed only after the port is removed: if the host still read it, socket 1 would answer 1
  // below instead of 4.
  port.state = {1, 1, 1, 1};
  EXPECT_EQ(host.SocketStateGet(1), 4u);  // the host's own port took the states back
  EXPECT_EQ(host.SocketStateGet(2), 1u);
}

TEST_F(HostTest, AddressesComeFromTheInstalledTable) {
  sim::SimHost host(SmallConfig());
  // Without a table the call answers 0 and records a break; it does not throw.
  EXPECT_EQ(host.GangSktBaseAddrGet(), 0u);
  // Breaks() takes the pending violations out, so the provoked one must be collected here or it
  // would count against the test at its end.
  EXPECT_EQ(Breaks(), (std::vector<std::string>{"host: GangSktBaseAddrGet(): no address table installed"}));

  // The values are positional: base, gang socket, single socket, compare data, compare mask, then
  // the register ids. They all differ, so two swapped getters would be noticed.
  sim::HostAddressTable table{0x50000000, 0x50100000, 0x50200000, 0x50000040, 0x50000044, {}};
  table.fpga_reg[12] = 0x50000030;
  host.SetAddressTable(table);
  EXPECT_EQ(host.BaseAddrGet(), 0x50000000u);
  EXPECT_EQ(host.GangSktBaseAddrGet(), 0x50100000u);
  EXPECT_EQ(host.SingleSktBaseAddrGet(), 0x50200000u);
  EXPECT_EQ(host.CompareDataRegAddrGet(), 0x50000040u);
  EXPECT_EQ(host.CompareMaskRegAddrGet(), 0x50000044u);
  EXPECT_EQ(host.FPGARegAddrGet(12), 0x50000030u);
}

TEST_F(HostTest, ACallOutsideTheContractIsABreakAndStaysInTheLogs) {
  struct Case {
    // A call that returns something checks its answer inside the lambda: a refused call still
    // returns, with 0, false or an empty string.
    std::function<void(sim::SimHost&)> call;
    const char* text;
  } cases[] = {
      {[](sim::SimHost& h) { h.SocketStateSet(2, 1); }, "host: SocketStateSet(2, 1): state not 1 (on) or 4 (off)"},
      {[](sim::SimHost& h) { h.SocketStateSet(4, 5); }, "host: SocketStateSet(4, 5): socket outside 1-4"},
      {[](sim::SimHost& h) { EXPECT_EQ(h.SocketStateGet(0), 0u); }, "host: SocketStateGet(0): socket outside 1-4"},
      {[](sim::SimHost& h) { EXPECT_EQ(h.FPGARegAddrGet(32), 0u); }, "host: FPGARegAddrGet(32): unknown register id"},
      {[](sim::SimHost& h) { EXPECT_EQ(h.FPGARegAddrGet(13), 0u); },
       "host: FPGARegAddrGet(13): register id 13 not in the address table"},
      {[](sim::SimHost& h) { EXPECT_FALSE(h.SectorSelectGet(1, 16)); },
       "host: SectorSelectGet(1, 16): sector beyond the device's 16 sectors"},
      {[](sim::SimHost& h) { h.SectorSelectSet(2, 0, 1); },
       "host: SectorSelectSet(2, 0, 1): kind not 0 (erase) or 1 (program)"},
      {[](sim::SimHost& h) { h.SectorSelectSet(0, 0, 2); }, "host: SectorSelectSet(0, 0, 2): selection not 0 or 1"},
      {[](sim::SimHost& h) { EXPECT_STREQ(h.InfoStringGet(0x14), ""); },
       "host: InfoStringGet(0x14): info id not 0x12 or 0x13"},
      {[](sim::SimHost& h) { EXPECT_FALSE(h.OptionGet(7)); }, "host: OptionGet(7): option id not 8"},
      {[](sim::SimHost& h) {
         uint8_t* none = nullptr;
         EXPECT_EQ(h.ImageBufGet(0, &none, 4), 0u);
       },
       "host: ImageBufGet(0, &null, 4): no destination"},
      {[](sim::SimHost& h) { EXPECT_FALSE(h.SFValueGet("Bad block handling type", nullptr)); },
       "host: SFValueGet(\"Bad block handling type\", null)"},
      {[](sim::SimHost& h) { h.EvtLogPost(nullptr); }, "host: EvtLogPost(null)"},
  };
  for (const Case& c : cases) {
    sim::SimHost host(SmallConfig());
    // An empty table is installed so that FPGARegAddrGet(13) reports the missing id and not the
    // missing table.
    host.SetAddressTable({});
    c.call(host);
    EXPECT_EQ(Breaks(), std::vector<std::string>{c.text});
    // Taking the violations with Breaks() does not clear the host's own list, which must still
    // hold the same text.
    EXPECT_EQ(host.ContractBreaks(), std::vector<std::string>{c.text});
    // Nothing changed hands.
    for (uint16_t socket = 1; socket <= 4; ++socket) EXPECT_EQ(host.SocketState(socket), 1u) << c.text;
    EXPECT_TRUE(host.Selected(0, 0)) << c.text;
  }

  // A refused socket call is still in the call record.
  sim::SimHost host(SmallConfig());
  // State 0 and socket 9 are both invalid. One call may thus report several breaks, yet it makes a
  // single entry in the call record.
  host.SocketStateSet(0, 9);
  EXPECT_EQ(Breaks().size(), 2u);  // both arguments are wrong
  EXPECT_EQ(host.CallTexts(), std::vector<std::string>{"SocketStateSet(0, 9)"});
}

}  // namespace
