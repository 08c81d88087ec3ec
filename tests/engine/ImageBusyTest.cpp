// Chips that take long: a page program or read within its poll budget passes; past it,
// or stuck busy, the host hears of it, and only its "stop" gives the failure code.
#include "ImageOpFixture.h"
#include "clock/Clock.h"

namespace engine_test {
namespace {

using sim::nand::CommandKind;
using sim::nand::Fault;
using sim::nand::FaultKind;

constexpr uint32_t kBlock = 4;

enum class Op { kProgram, kVerify, kRead };

struct BusyCase {
  const char* name;
  Op op;
  double t_prog_share;  // DUT0's tPROG as a share of the program poll budget; 0: the chip's own
  std::optional<Fault> fault;  // on DUT0, after the block is programmed for Verify and Read
  sim::ReportPolicy policy;
  int result;
  std::vector<std::pair<AlgorithmTypes::DEV_OP_E, uint32_t>> reports;  // (op, address), each for DUT0
};

Fault SlowRead() {
  Fault f;
  f.kind = FaultKind::kSlow;
  f.command = CommandKind::kRead;
  f.block = kBlock;
  f.factor = 2;  // 50 us against a budget of 30 polls
  return f;
}

Fault StuckAt(CommandKind command) {
  Fault f;
  f.kind = FaultKind::kStuckBusy;
  f.command = command;
  f.block = kBlock;
  return f;
}

class ImageBusyTest : public ImageOpTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(ImageBusyTest, ReportedAndEndedOnlyByTheHost) {
  const BusyCase& c = GetParam();
  config_.host.report_policy = c.policy;
  // Two pages of one block keep the reports few.
  GangPagesFromImage([](uint32_t, uint32_t page) { return page < 2; });
  // A status poll is one access to the FPGA and a spin of 10.
  const sim::clock::Nanos poll =
      sim::clock::kBusAccessBase + sim::clock::kPerWaitState * config_.board.scy + 10 * sim::clock::kSpinCost;
  if (c.t_prog_share > 0)
    SocketConfig(0).timings.t_prog =
        static_cast<sim::clock::Nanos>(c.t_prog_share * device_.parms.prog_timeout * static_cast<double>(poll));
  Build();
  Start();
  ASSERT_EQ(sim::clock::FpgaAccessCost() + 10 * sim::clock::kSpinCost, poll);
  image_ = MakeImage(kBlock + 1, 11);
  ImagePageInfo window = Window(kBlock, 1);
  if (c.op != Op::kProgram) {
    ASSERT_EQ(Program(window).result, ALG_OK);
  }
  if (c.fault) Inject(0, *c.fault);

  std::vector<uint8_t> back(image_.size(), 0);
  const int result = c.op == Op::kProgram  ? Program(window).result
                     : c.op == Op::kVerify ? Verify(window).result
                                           : Read(0, back, kBlock, 1).result;
  EXPECT_EQ(result, c.result);

  std::vector<std::pair<AlgorithmTypes::DEV_OP_E, uint32_t>> reports;
  for (const sim::FailReportRecord& r : Host().FailReports()) {
    // What a chip read while still busy compares as is the host's to judge.
    if (r.op == AlgorithmTypes::VERIFY && c.policy == sim::ReportPolicy::kGoOn) continue;
    EXPECT_EQ(r.mask & 0xF, 0x1) << r.Text();
    reports.emplace_back(r.op, r.address);
  }
  EXPECT_EQ(reports, c.reports) << testing::PrintToString(Reports());
  // Told to go on, the engine addresses a chip that is still busy; the chip objects.
  if (c.policy == sim::ReportPolicy::kGoOn && c.fault) ChipOfDut(0).ClearEvents();
}

constexpr auto PROGRAM = AlgorithmTypes::PROGRAM;
constexpr auto READ = AlgorithmTypes::READ;
constexpr uint32_t kPage1 = kBlock << 12 | 1;
constexpr uint32_t kPage0 = kBlock << 12;
const auto kGoOn = sim::ReportPolicy::kGoOn;
const auto kStop = sim::ReportPolicy::kStop;

INSTANTIATE_TEST_SUITE_P(
    Timing, ImageBusyTest,
    testing::Values(
        BusyCase{"ProgramAt95Percent", Op::kProgram, 0.95, std::nullopt, kGoOn, ALG_OK, {}},
        BusyCase{"ProgramAt120Percent", Op::kProgram, 1.2, std::nullopt, kGoOn, ALG_OK, {{PROGRAM, kPage1}, {PROGRAM, 0}}},
        BusyCase{"ProgramAt120PercentStop", Op::kProgram, 1.2, std::nullopt, kStop, ALG_PROGRAM_FAIL,
                 {{PROGRAM, kPage1}}},
        BusyCase{"VerifyReadOverBudget", Op::kVerify, 0, SlowRead(), kGoOn, ALG_OK, {{READ, kPage0}, {READ, kPage1}}},
        BusyCase{"VerifyReadOverBudgetStop", Op::kVerify, 0, SlowRead(), kStop, ALG_VERIFY_FAIL, {{READ, kPage0}}},
        BusyCase{"ReadOverBudget", Op::kRead, 0, SlowRead(), kGoOn, ALG_OK, {{READ, kPage0}, {READ, kPage1}}},
        BusyCase{"ReadOverBudgetStop", Op::kRead, 0, SlowRead(), kStop, ALG_READ_FAIL, {{READ, kPage0}}},
        BusyCase{"ProgramStuckBusyStop", Op::kProgram, 0, StuckAt(CommandKind::kProgram), kStop, ALG_PROGRAM_FAIL,
                 {{PROGRAM, kPage1}, {READ, 0}}}),
    [](const testing::TestParamInfo<BusyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine_test
