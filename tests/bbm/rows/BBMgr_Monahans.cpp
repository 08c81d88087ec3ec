// Bench rows of "Monahans BBM": every image block on its own block, the listed bad ones on
// their pool replacements, each chip's table in block 0's last page; x8 and x16.
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = RelocRows(Imx2K(8), {{"MON: Number of Reserved blocks", 16}}, 16);
  for (SchemeRow row : RelocRows(Imx2K(8), {{"MON: Number of Reserved blocks", 16}, {"Spare area", 1}}, 16)) {
    if (row.name != "per_dut_dut2_inactive" && row.name != "x16_per_dut_dut2_inactive") continue;
    row.name = "ecc_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(108, Rows());

}  // namespace
}  // namespace bbm_test::monahans
