// Bench rows of "Samsung GBBM2_UPCB": the GBBM2 rows with the locked-area control block's
// page from the next logical block, and two rows with it from the image's last block.
#include "gbbm/GbbmTestSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  const GbbmArea area;
  std::vector<SchemeRow> rows = GbbmPatternRows(GbbmSmall(), area, 3, {{"LPCB location in image file", 0}});
  for (uint32_t location : {0u, 1u})
    for (SchemeRow row : GbbmPatternRows(Gbbm2K16(), area, 3, {{"LPCB location in image file", location}})) {
      if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
      row.name = "x16_2K_location" + std::to_string(location) + "_" + row.name;
      rows.push_back(row);
    }
  return rows;
}

const bool kRows = RegisterScheme(28, Rows());

}  // namespace
}  // namespace bbm_test
