// Bench rows of "Boot Rom": the relocation layout of scheme 108 with replacements from the
// RBA, from its top down and from its bottom up.
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = RelocRows(Imx2K(8), {{"RBA area: Number of blocks", 16}}, 16);
  for (SchemeRow row : RelocRows(Imx2K(8), {{"RBA area: Number of blocks", 16}, {"Reserved block direction", 0}}, 16,
                                 0, false, 48)) {
    row.name = "upward_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(225, Rows());

}  // namespace
}  // namespace bbm_test::monahans
