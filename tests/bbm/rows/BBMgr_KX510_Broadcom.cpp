// Bench rows of "BroadCom XOR Remapping" on this build's device, where the translated
// number of a block is its physical number XOR 992: partitions over translated blocks
// 0 .. 47 lie in physical blocks 992 .. 1023 and 960 .. 975, in groups of 32 from the
// top. The image is kept to the 24 blocks of data.
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

uint32_t Physical(uint32_t t) { return t ^ 992u; }

std::vector<SchemeRow> Rows() {
  const std::vector<Partition> partitions{{0, 15, 10}, {16, 47, 8}};
  struct Case {
    const char* name;
    std::array<std::vector<uint32_t>, 4> bad;
    uint8_t active = 0x0F;
    sim::ReportPolicy policy = sim::ReportPolicy::kGoOn;
  };
  const std::vector<Case> cases{
      {"none", {}},
      // Physical block 0 is translated 992, outside every partition; the base reports it.
      {"block0_on_dut1", {{{}, {0}, {}, {}}}},
      {"run_at_partition_start", {{{992, 993, 994}, {}, {}, {}}}},
      // On DUT 1 partition 2's data runs out of the top group (translated 16 .. 31) into
      // the next (translated 32 ..., physical 960 ...).
      {"across_the_groups",
       {{{},
         {1010, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023},
         {1023},
         {960, 1008}}}},
      // Seven bad blocks against a reserve of six: data block 9 has no block on DUT 3.
      {"short_partition", {{{}, {}, {}, {992, 993, 994, 995, 996, 997, 998}}}},
      {"per_dut_dut2_inactive", {{{1001}, {970, 971}, {992, 993}, {1023}}}, 0x0B},
  };
  std::vector<SchemeRow> rows;
  for (const Case& c : cases) {
    SchemeRow row;
    row.name = c.name;
    row.setup.geometry = ThisDevice();
    row.setup.settings = QmpSettings(partitions);
    row.setup.bad = c.bad;
    row.setup.active_duts = c.active;
    row.setup.image_blocks = 24;
    row.check = ExpectQmpLayout({partitions, Physical, {}});
    rows.push_back(row);
  }
  SchemeRow stop = rows[1];
  stop.name = "block0_on_dut1_host_stops";
  stop.setup.report_policy = sim::ReportPolicy::kStop;
  stop.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
  stop.check = {};
  rows.push_back(stop);
  return rows;
}

const bool kRows = RegisterScheme(86, Rows());

}  // namespace
}  // namespace bbm_test
