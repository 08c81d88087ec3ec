// Bench rows of "Samsung GBBM2": the image from the UBA start on, bad blocks replaced in
// the reserved area, three control blocks; on 512-byte pages and on composed 2048-byte
// pages of a 16-bit bus.
#include "gbbm/GbbmTestSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  const GbbmArea area;
  std::vector<SchemeRow> rows = GbbmPatternRows(GbbmSmall(), area, 3);
  for (SchemeRow row : GbbmPatternRows(Gbbm2K16(), area, 3)) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
    row.name = "x16_2K_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(33, Rows());

}  // namespace
}  // namespace bbm_test
