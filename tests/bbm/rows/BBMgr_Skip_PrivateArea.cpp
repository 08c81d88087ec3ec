// Bench rows of "Skip Bad Blocks within PrivateArea": Skip's layout over the private
// blocks only.
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

std::vector<SchemeRow> Rows() {
  const Geometry g = SmallLargePage();
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectSkipLayout);
  rows.push_back(Row("around_area_end", g, {{{38, 39, 40, 41}, {}, {}, {}}}, ExpectSkipLayout));
  return WithSettings(rows, {{"Blocks of Private Area", 40}});
}

const bool kRows = RegisterScheme(107, Rows());

}  // namespace
}  // namespace bbm_test::skip
