/*
 * Checks which job configurations the SimHost constructor and SetAddressTable accept, and with
 * what text they refuse the others. The cases start from the valid SmallConfig, spoil or stretch
 * it, and hand the action to Refusal, which turns a std::invalid_argument into its message, so an
 * empty string means accepted. An exception of another type passes through Refusal and fails the
 * test. The parsers for policy and scope names are checked through the same helper.
 */
#include <functional>
#include <stdexcept>

#include "HostFixture.h"

namespace {

using host_test::SmallConfig;

// The message of the std::invalid_argument that fn throws; "" when it throws none.
std::string Refusal(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

TEST(HostConfig, ImpossibleConfigurationIsRefusedNamingTheField) {
  struct Case {
    const char* field;
    // Runs on a fresh SmallConfig, so a case must make the config invalid by itself. Where a case
    // sets two fields, the first value is valid and only makes the second one matter.
    std::function<void(sim::HostConfig&)> spoil;
  } cases[] = {
      {"report_policy", [](sim::HostConfig& c) { c.report_policy = static_cast<sim::ReportPolicy>(9); }},
      {"report_stop_socket",
       [](sim::HostConfig& c) {
         c.report_policy = sim::ReportPolicy::kStopForSocket;
         c.report_stop_socket = 0;
       }},
      {"report_stop_socket",
       [](sim::HostConfig& c) {
         c.report_policy = sim::ReportPolicy::kStopForSocket;
         c.report_stop_socket = 5;
       }},
      {"sys_evt_stop.from_call", [](sim::HostConfig& c) { c.sys_evt_stop = sim::SysEvtStop{0, sim::CountScope::kJob}; }},
      {"sys_evt_stop.scope",
       [](sim::HostConfig& c) { c.sys_evt_stop = sim::SysEvtStop{1, static_cast<sim::CountScope>(7)}; }},
      {"sys_evt_stop_op_code",
       [](sim::HostConfig& c) {
         // This stop is valid alone; the refusal comes from pairing an operation code with a count
         // over the whole job.
         c.sys_evt_stop = sim::SysEvtStop{1, sim::CountScope::kJob};
         c.sys_evt_stop_op_code = sim::kHostOpProgram;
       }},
      {"mem_fail_call", [](sim::HostConfig& c) { c.mem_fail_call = 0; }},
      {"image_short.call", [](sim::HostConfig& c) { c.image_short = sim::ShortImageRead{0, 4}; }},
      {"work_space_bytes", [](sim::HostConfig& c) { c.work_space_bytes = sim::kMaxWorkSpaceBytes + 1; }},
      {"memory_bytes", [](sim::HostConfig& c) { c.memory_bytes = sim::kMaxMemoryBytes + 1; }},
      {"image_size", [](sim::HostConfig& c) { c.image_size = 63; }},
      {"sector_count[1]", [](sim::HostConfig& c) { c.sector_count[1] = 0; }},
      {"sector_count[0]", [](sim::HostConfig& c) { c.sector_count[0] = sim::kMaxSectors + 1; }},
      {"selection[0]", [](sim::HostConfig& c) { c.selection[0].assign(15, true); }},
      {"socket_state[2]", [](sim::HostConfig& c) { c.socket_state[2] = 2; }},
      {"valid_pins", [](sim::HostConfig& c) { c.valid_pins = std::set<uint32_t>{0, 8}; }},
  };
  for (const Case& c : cases) {
    sim::HostConfig config = SmallConfig();
    c.spoil(config);
    const std::string why = Refusal([&] { sim::SimHost host(config); });
    // rfind with start position 0 can match only at index 0, so this is a starts-with test. The
    // wording after "field: " is left free.
    EXPECT_EQ(why.rfind(std::string(c.field) + ": ", 0), 0u) << c.field << " refused as \"" << why << "\"";
  }
}

TEST(HostConfig, SoundEdgesAreAccepted) {
  sim::HostConfig c = SmallConfig();
  c.work_space_bytes = sim::kMaxWorkSpaceBytes;
  c.image_size = 64;  // equal to the image is fine
  c.sector_count = {1, sim::kMaxSectors};
  // A selection that is given needs one entry per sector, here one for sector_count[0] = 1; the
  // refused case above gives 15 for 16 sectors.
  c.selection[0] = {false};
  c.socket_state = {sim::kSocketOff, sim::kSocketOn, sim::kSocketOff, sim::kSocketOn};
  c.report_policy = sim::ReportPolicy::kStopForSocket;
  c.report_stop_socket = 4;
  c.mem_fail_call = 1;
  // The byte threshold may be 0, whereas call numbers count from 1, so 1 is the lowest
  // mem_fail_call.
  c.mem_fail_above_bytes = 0;
  EXPECT_EQ(Refusal([&] { sim::SimHost host(c); }), "");
}

TEST(HostConfig, JobFileNamesParseAndUnknownNamesAreRefused) {
  for (sim::ReportPolicy p : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop, sim::ReportPolicy::kStopForSocket,
                              sim::ReportPolicy::kSwitchOffGoOn})
    EXPECT_EQ(sim::ParseReportPolicy(sim::ReportPolicyName(p)), p);
  EXPECT_EQ(sim::ParseCountScope("operation"), sim::CountScope::kOperation);
  EXPECT_EQ(sim::ParseCountScope("job"), sim::CountScope::kJob);
  EXPECT_EQ(Refusal([] { sim::ParseReportPolicy("Stop"); }), "report_policy: unknown policy \"Stop\"");
  EXPECT_EQ(Refusal([] { sim::ParseCountScope("block"); }), "sys_evt_stop.scope: unknown scope \"block\"");
}

TEST(HostConfig, AddressTableWithoutARequiredIdIsRefused) {
  sim::SimHost host(SmallConfig());
  sim::HostAddressTable table;
  table.fpga_reg[4] = 0x50000010;
  EXPECT_EQ(Refusal([&] { host.SetAddressTable(table, {4, 13}); }), "address table: fpga_reg[13] missing");
  // Id 32 is absent from the table too, but the range is what gets reported, not a missing entry.
  EXPECT_EQ(Refusal([&] { host.SetAddressTable(table, {32}); }),
            "address table: required register id 32 is not an id 0-31");
  EXPECT_EQ(Refusal([&] { host.SetAddressTable(table, {4}); }), "");
  EXPECT_EQ(host.FPGARegAddrGet(4), 0x50000010u);

  for (uint32_t id : sim::kModuleFpgaRegIds) table.fpga_reg[id] = 0x50000000 + 4 * id;
  EXPECT_EQ(Refusal([&] { host.SetAddressTable(table, sim::kModuleFpgaRegIds); }), "");
  // The full table has just passed, so this one emptied entry alone causes the refusal that
  // follows.
  table.fpga_reg[6].reset();
  EXPECT_EQ(Refusal([&] { host.SetAddressTable(table, sim::kModuleFpgaRegIds); }), "address table: fpga_reg[6] missing");
}

}  // namespace
