// Program status: a failing page reaches the host once, named by the page in flight,
// and the host's answer decides whether the Program ends.
#include <optional>

#include "ImageOpFixture.h"
#include "clock/Clock.h"

namespace engine_test {
namespace {

using sim::nand::Fault;
using sim::nand::FaultKind;

constexpr uint32_t kFirst = 4;  // the window: logical blocks 4 and 5
constexpr uint32_t kCount = 2;

Fault ProgramFail(uint32_t block, uint32_t page, uint32_t times = 1) {
  Fault f;
  f.kind = FaultKind::kProgramFail;
  f.block = block;
  f.page = page;
  f.times = times;
  return f;
}

uint32_t Address(uint32_t block, uint32_t page) { return block << 12 | page; }

// ---- the host's answer ----

struct PolicyCase {
  const char* name;
  sim::ReportPolicy policy;
  uint32_t stop_socket;
  int result;
  bool dut1_goes_on;    // DUT1 is programmed past the failing page
  bool others_go_on;    // so are the other DUTs
};

class ProgramFailPolicyTest : public ImageOpTest, public testing::WithParamInterface<PolicyCase> {};

TEST_P(ProgramFailPolicyTest, OneReportForThePageInFlight) {
  const PolicyCase& c = GetParam();
  config_.host.report_policy = c.policy;
  config_.host.report_stop_socket = c.stop_socket;
  Build();
  Start();
  image_ = MakeImage(kFirst + kCount, 3);
  Inject(1, ProgramFail(5, 7));

  EXPECT_EQ(Program(Window(kFirst, kCount)).result, c.result);

  const auto reports = ReportsOf(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u) << testing::PrintToString(Reports());
  EXPECT_EQ(reports[0].mask, 0x2);
  EXPECT_EQ(reports[0].address, Address(5, 8));
  EXPECT_EQ(Reports().size(), 1u);
  // The failed page keeps its cells; what follows it depends on the answer.
  EXPECT_EQ(ChipPage(1, 5, 7), ImagePage(Erased(), 0, 0));
  for (uint32_t dut = 0; dut < 4; ++dut) {
    const bool goesOn = dut == 1 ? c.dut1_goes_on : c.others_go_on;
    EXPECT_EQ(ChipPage(dut, 5, 7) == ImagePage(image_, 5, 7), dut != 1) << "DUT " << dut;
    for (uint32_t page : {8u, 63u})
      EXPECT_EQ(ChipPage(dut, 5, page) == ImagePage(image_, 5, page), goesOn) << "DUT " << dut << " page " << page;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, ProgramFailPolicyTest,
    testing::Values(PolicyCase{"GoOn", sim::ReportPolicy::kGoOn, 0, ALG_OK, true, true},
                    PolicyCase{"Stop", sim::ReportPolicy::kStop, 0, ALG_PROGRAM_FAIL, false, false},
                    PolicyCase{"StopForItsSocket", sim::ReportPolicy::kStopForSocket, 3, ALG_PROGRAM_FAIL, false, false},
                    PolicyCase{"StopForAnotherSocket", sim::ReportPolicy::kStopForSocket, 1, ALG_OK, true, true},
                    PolicyCase{"SwitchOffGoOn", sim::ReportPolicy::kSwitchOffGoOn, 0, ALG_OK, false, true}),
    [](const testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

// ---- what the report names ----

struct AddressCase {
  const char* name;
  std::optional<Fault> fault;  // on DUT1
  uint32_t cmd_flags;          // added to the chosen set's
  std::optional<uint32_t> prog_timeout;
  std::vector<uint32_t> addresses;
};

class ProgramReportTest : public ImageOpTest, public testing::WithParamInterface<AddressCase> {};

// WP# held low for one program: status bit 7 shows it before that program, FAIL after.
Fault WriteProtectOnce() {
  Fault f;
  f.kind = FaultKind::kWriteProtect;
  f.times = 1;
  return f;
}

TEST_P(ProgramReportTest, AddressNamesThePageInFlight) {
  const AddressCase& c = GetParam();
  for (TDeviceIdTable& set : device_.sets) set.cmd_flags |= c.cmd_flags;
  if (c.prog_timeout) {
    device_.parms.prog_timeout = *c.prog_timeout;
    // Without status polls the next page is addressed at once: the chips must be ready.
    for (auto& socket : config_.sockets) socket->timings.t_prog = 500;
  }
  Build();
  Start();
  image_ = MakeImage(kFirst + kCount, 5);
  if (c.fault) Inject(1, *c.fault);

  EXPECT_EQ(Program(Window(kFirst, kCount)).result, ALG_OK);

  EXPECT_EQ(ReportAddresses(AlgorithmTypes::PROGRAM, 0x2), c.addresses);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ProgramReportTest,
    testing::Values(AddressCase{"NextPage", ProgramFail(5, 7), 0, std::nullopt, {Address(5, 8)}},
                    AddressCase{"LastPageOfTheWindow", ProgramFail(5, 63), 0, std::nullopt, {0}},
                    AddressCase{"LastPageOfABlock", ProgramFail(4, 63), 0, std::nullopt, {Address(5, 0)}},
                    AddressCase{"StatusAtOnce", ProgramFail(5, 7), 0x1000, std::nullopt, {Address(5, 7), Address(5, 8)}},
                    AddressCase{"NoStatusPolls", ProgramFail(5, 7), 0, 0u, {}},
                    AddressCase{"WriteProtected", WriteProtectOnce(), 0, std::nullopt, {Address(4, 0), Address(4, 1)}}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine_test
