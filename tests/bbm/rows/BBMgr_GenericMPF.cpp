// Bench rows of "Generic Multiple Partition" and of "X-Loader Skip", which behaves as
// it: the QMP layout, also from partitions out of order with unused ones between them.
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

constexpr uint32_t kUnused = 0xFFFFFFFFu;

std::vector<SchemeRow> GenericRows() {
  std::vector<SchemeRow> rows = QmpRows();
  const std::vector<Partition> scattered{
      {kUnused, kUnused, 0}, {44, 63, 12}, {kUnused, kUnused, 0}, {0, 19, 12}, {20, 43, 16}};
  SchemeRow row;
  row.name = "out_of_order_with_holes";
  row.setup.geometry = QmpGeometry();
  row.setup.settings = QmpSettings(scattered);
  row.setup.bad[0] = {2, 45};
  row.setup.bad[2] = {21, 22, 23};
  row.check = ExpectQmpLayout({scattered, {}, {}});
  rows.push_back(row);
  return rows;
}

const bool kGeneric = RegisterScheme(116, GenericRows());
const bool kXLoader = RegisterScheme(114, GenericRows());

}  // namespace
}  // namespace bbm_test
