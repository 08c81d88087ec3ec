// Bench rows of "MPF MECC": two ordinary partitions skipping their bad blocks, the last
// one a table area whose top good block takes the device's last logical block, and each
// chip's tables in page 0 of the last two logical blocks; with "BBT Enabled" the last
// partition is ordinary too.
#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};

uint32_t TwoSectors(uint32_t k) { return k < 512 ? k : k + 16; }

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = MpfRows(Imx2K(4), kParts, TableArea::kLastPartitionTop, true, false, {},
                                        [](SchemeBench& bench) {
                                          for (uint32_t logical : {62u, 63u})
                                            ExpectTableOnChip(bench, kParts, TableArea::kLastPartitionTop, logical,
                                                              512, 0x42 - (logical == 62 ? 0x11 : 0), TwoSectors);
                                        });
  for (SchemeRow row : MpfRows(Imx2K(4), kParts, TableArea::kNone, false, false, {{"BBT Enabled", 1}})) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive" && row.name != "run_near_end") continue;
    row.name = "bbt_enabled_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(234, Rows());

}  // namespace
}  // namespace bbm_test
