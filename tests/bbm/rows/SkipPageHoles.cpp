// Bench rows of the MLC schemes that leave pages of logical block 0 erased: Skip's
// layout, and the bench's verify skips the pages handed out as none.
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

std::vector<SchemeRow> MlcRows() {
  Geometry g = SmallPages(16, 128);  // the holes reach page 127
  g.max_bad_blocks = 3;
  return PlainRows(g);
}

const bool kMlc = RegisterScheme(98, MlcRows());
const bool kMlc2 = RegisterScheme(138, MlcRows());
const bool kMlc4 = RegisterScheme(176, MlcRows());
const bool kMlc5 = RegisterScheme(186, MlcRows());

}  // namespace
}  // namespace bbm_test::skip
