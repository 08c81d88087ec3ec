// Bench rows of "NFC MPF": the generic partition layout, on both buses.
#include "bbt/ImxTestSupport.h"
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = QmpRows();
  for (SchemeRow row : QmpRows(Wide(QmpGeometry()))) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
    row.name = "x16_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(129, Rows());

}  // namespace
}  // namespace bbm_test
