// Bench rows of "Skip FennOne": Skip's layout with page 15 of logical 0 the scheme's own.
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  Geometry g;
  g.bus_width = 8;
  g.main_words = 512;
  g.spare_words = 16;
  g.pages_per_block = 16;
  return SkipPatternRows(g, [](SchemeBench& bench) {
    ExpectLayout(bench, SkipPlace, [](uint32_t logical, uint32_t page) { return logical == 0 && page == 15; });
  });
}

const bool kRows = RegisterScheme({.id = 39, .landed = true, .default_construct = std::nullopt, .rows = Rows()});

}  // namespace
}  // namespace bbm_test
