// Bench rows of "MTK JVR/TQ7/RM3 Style" and its V306 edition: the FDM 4 image of the
// schemes' tests in feature mode 3 under every standard pattern; the code partitions on
// each DUT's good blocks from block 0.
#include "SchemeRows.h"
#include "mtk/MtkTestSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows(uint32_t id) {
  JvrCase c;
  c.scheme_id = id;
  MtkImage image(c.g, 32);
  return CodeLayoutRows(c.Setup(image));
}

const bool kRows178 = RegisterScheme(178, Rows(178));
const bool kRows185 = RegisterScheme(185, Rows(185));

}  // namespace
}  // namespace bbm_test
