// Bench rows of "Skip HCC EFFS": Skip's layout with the last page of logical 0 the
// scheme's own.
#include <gtest/gtest.h>

#include "TablePageSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  Geometry g;
  g.main_words = 1024;
  g.spare_words = 32;
  const uint32_t last = g.pages_per_block - 1;
  return SkipRowsWithOwnPages(g, [last](uint32_t logical, uint32_t page) { return logical == 0 && page == last; });
}

const bool kRows = RegisterScheme(166, Rows());

}  // namespace
}  // namespace bbm_test
