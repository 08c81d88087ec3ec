// Identification: the set chosen at power-up from the sockets' READ ID answers, the
// identification rounds' reports, and the host's IDCheck.
#include <numeric>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace engine_test {
namespace {

class IdentificationTest : public EngineTest {
 protected:
  // Reports of one kind, counted by their text.
  size_t CountReports(const std::string& text) {
    size_t n = 0;
    for (const std::string& r : Reports()) n += r == text;
    return n;
  }
};

// Only the READ ID answer changes; geometry and dies stay those of the default test chip. A list
// passed as id replaces the answer whole, and maker is then ignored.
sim::nand::ChipConfig ChipWithId(uint8_t maker, std::vector<uint8_t> id = {}) {
  sim::nand::ChipConfig c = TestChip();
  c.id_bytes = id.empty() ? std::vector<uint8_t>{maker, 0xB1} : id;
  return c;
}

// Each row fits the sockets with makers, powers up, and checks which set won through the trace,
// the rewritten device record and the ID reports.
TEST_F(IdentificationTest, TheSetThatFitsMostSocketsIsChosen) {
  // The mask has one bit per DUT: 0x0C is DUTs 2 and 3, the ones that do not answer with the
  // chosen set's 0x2C.
  const std::string idFail = "ID_CHECK mask 0x0C address 0x00000000 data 0x002C: go on";
  struct Row {
    const char* name;
    std::vector<uint8_t> makers;  // DUT 0..3; 0: empty socket
    sim::ReportPolicy policy;
    uint32_t set;
    uint16_t maker_id;
    uint32_t chip_flags;
    std::vector<std::string> reports;  // distinct texts, each with its count below
    std::vector<size_t> counts;
  };
  // In the tie, sets 0 and 1 fit two sockets each and the lower index wins. A failing socket that
  // stays on is reported 272 times, while one switched off at its first report is reported once.
  const Row rows[] = {
      {"four of maker 0xEC", {0xEC, 0xEC, 0xEC, 0xEC}, sim::ReportPolicy::kGoOn, 1, 0xEC, 0, {}, {}},
      {"two of 0x2C, two of 0xEC: a tie keeps the first set",
       {0x2C, 0x2C, 0xEC, 0xEC},
       sim::ReportPolicy::kGoOn,
       0,
       0x2C,
       0,
       {idFail},
       {256 + kBlocks}},
      {"four of maker 0x01", {0x01, 0x01, 0x01, 0x01}, sim::ReportPolicy::kGoOn, 2, 0x01, 0x2050, {}, {}},
      {"an unknown maker everywhere: the first set",
       {0x98, 0x98, 0x98, 0x98},
       sim::ReportPolicy::kGoOn,
       0,
       0x2C,
       0,
       {"ID_CHECK mask 0x0F address 0x00000000 data 0x002C: go on"},
       {256 + kBlocks}},
      {"socket 2 empty, switched off at its first report",
       {0x2C, 0x2C, 0, 0x2C},
       sim::ReportPolicy::kSwitchOffGoOn,
       0,
       0x2C,
       0,
       {"ID_CHECK mask 0x04 address 0x00000000 data 0x002C: go on"},
       {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    config_.host.report_policy = row.policy;
    for (uint32_t d = 0; d < 4; ++d) {
      auto& socket = config_.sockets[sim::SocketOfDut(d) - 1];
      if (row.makers[d]) {
        socket = ChipWithId(row.makers[d]);
      } else {
        socket.reset();
      }
    }
    Build();
    Initialize();
    PowerUp();
    // The trace was cleared by Defaults, so the last such line belongs to this row.
    EXPECT_EQ(TraceLines("StdNand_AutoID::Selected ID Set: ").back(),
              "StdNand_AutoID::Selected ID Set: " + std::to_string(row.set));
    EXPECT_EQ(device_.parms.maker_id, row.maker_id);
    EXPECT_EQ(device_.parms.device_id, 0xB1);
    EXPECT_EQ(device_.parms.chip_flags, row.chip_flags);
    // The total equals the sum of the expected counts, so together with the loop below no report
    // with another text can slip in.
    EXPECT_EQ(Reports().size(), std::accumulate(row.counts.begin(), row.counts.end(), size_t{0}));
    for (size_t i = 0; i < row.reports.size(); ++i) EXPECT_EQ(CountReports(row.reports[i]), row.counts[i]);
    if (row.policy == sim::ReportPolicy::kSwitchOffGoOn) {
      EXPECT_EQ(Host().SocketState(2), sim::kSocketOff);
    }
    Finish();
  }
}

// The 0x01 set's mark pages are 0, 1 and the last: a mark on page 63 alone makes the
// block bad there, and only there.
TEST_F(IdentificationTest, TheChosenSetDecidesTheMarkPages) {
  for (uint8_t maker : {uint8_t{0x01}, uint8_t{0x2C}}) {
    // Cast to int because a uint8_t would print as a character.
    SCOPED_TRACE(testing::Message() << "maker 0x" << std::hex << int{maker});
    Defaults();
    UseTestScheme();
    for (auto& socket : config_.sockets) {
      socket = ChipWithId(maker);
      // The same mark goes on page 63 of block 4 in every socket, so only the chosen set can make
      // the two makers differ.
      socket->factory_marks = {MarkAt(4, kPages - 1)};
    }
    Build();
    Initialize();
    PowerUp();
    // One bit per DUT: 0xF means block 4 is bad on all four, 0x0 that the mark went unseen.
    EXPECT_EQ(ReportedBackTable()[4], maker == 0x01 ? 0xF : 0x0);
    Finish();
  }
}

// The chips always answer 2C B1 80 15; the rows vary what the engine expects. A report's data is
// therefore the expected value, such as 0x16 where the chip gave 0x15.
TEST_F(IdentificationTest, IDCheckComparesMakerDeviceAndExtraBytes) {
  struct Row {
    const char* name;
    uint16_t maker_id, device_id;
    std::vector<uint8_t> extra;  // the settings' extra bytes
    int pass;
    std::vector<std::string> reports;
    bool reset;  // a RESET after the READ ID
  };
  const Row rows[] = {
      {"all bytes right", 0x2C, 0xB1, {0x80, 0x15}, 1, {}, true},
      {"maker byte wrong", 0x2D, 0xB1, {}, 0, {"ID_CHECK mask 0x0F address 0x00000000 data 0x002D: stop"}, true},
      {"device byte wrong", 0x2C, 0xB2, {}, 0, {"ID_CHECK mask 0x0F address 0x00000000 data 0x00B2: stop"}, false},
      {"second extra byte wrong",
       0x2C,
       0xB1,
       {0x80, 0x16},
       0,
       {"ID_CHECK mask 0x0F address 0x0000ED01 data 0x0016: stop"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    config_.host.report_policy = sim::ReportPolicy::kStop;
    for (auto& socket : config_.sockets) socket = ChipWithId(0x2C, {0x2C, 0xB1, 0x80, 0x15});
    // The setting holds how many extra bytes to compare, zero in the rows without any. The value
    // names count from 1, so index 0 becomes "1th".
    Set("extra ID: check extra IDs", static_cast<uint32_t>(row.extra.size()));
    for (size_t i = 0; i < row.extra.size(); ++i)
      Set(("extra ID: " + std::to_string(i + 1) + "th ID value").c_str(), row.extra[i]);
    Build();
    Initialize();
    PowerUp();
    // Power-up must be silent, or its reports would mix with those of IDCheck below.
    ASSERT_TRUE(Reports().empty());
    // Changed only after PowerUp, because the set selection there writes both IDs and would undo
    // the row's values.
    device_.parms.maker_id = row.maker_id;
    device_.parms.device_id = row.device_id;
    // Taken just before the call, so that resets from power-up do not count.
    const uint64_t resets = ChipOfDut(0).counters().Of(sim::nand::CommandKind::kReset);
    // Starts at a value that is neither pass nor fail, so a result that was never stored shows up.
    int pass = -1;
    EXPECT_FALSE(Run([&] { pass = Engine().IDCheck(); }));
    EXPECT_EQ(pass, row.pass);
    EXPECT_EQ(Reports(), row.reports);
    EXPECT_EQ(ChipOfDut(0).counters().Of(sim::nand::CommandKind::kReset) > resets, row.reset);
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
