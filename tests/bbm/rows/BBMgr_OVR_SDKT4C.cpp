// Bench rows of "OVR File System for SDKT4C": Skip's layout; a bad block 0 or 1 is the
// host's to accept.
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = PlainRows();
  const SchemeRow ifbs = Row("ifbs_block_bad", Small(), {{{}, {}, {1, 9}, {}}}, ExpectSkipLayout);
  rows.push_back(ifbs);
  rows.push_back(HostStops(ifbs));
  return rows;
}

const bool kRows = RegisterScheme(146, Rows());

}  // namespace
}  // namespace bbm_test::skip
