// Bench rows of "Skip ECC BL": the QMP layout on a 2048-byte main area; page 0 of block
// 0 holds the boot page, so only where logical block 0 lies is checked there.
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

Geometry BootGeometry() {
  Geometry g = QmpGeometry();
  g.main_words = 1024;
  g.spare_words = 32;
  return g;
}

const bool kRows = RegisterScheme(261, QmpRows(BootGeometry(), {}, {0}));

}  // namespace
}  // namespace bbm_test
