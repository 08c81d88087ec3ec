// Bench rows of "MTK File Trans format" and "MTK NAND FDM 4.5": the image of the family's
// tests under every standard pattern; the code partitions on each DUT's good blocks from
// block 0 (157 in its list-page form, feature bit 0, and in its FOTA form).
#include "SchemeRows.h"
#include "mtk/MtkTestSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows(uint32_t id, uint32_t feature) {
  MtkACase c;
  c.scheme_id = id;
  c.feature = feature;
  MtkImage image(c.g, 44);
  return CodeLayoutRows(c.Setup(image), "_feature" + std::to_string(feature));
}

const bool kRows99 = RegisterScheme(99, Rows(99, 0));
const bool kRows157 = RegisterScheme(157, [] {
  std::vector<SchemeRow> rows = Rows(157, 0);
  for (SchemeRow& r : Rows(157, 1)) rows.push_back(r);
  return rows;
}());

}  // namespace
}  // namespace bbm_test
