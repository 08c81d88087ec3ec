// Bench rows of "Skip FennOne": Skip's layout with page 15 of logical 0 the scheme's own.
#include <gtest/gtest.h>

#include "TablePageSupport.h"

namespace bbm_test {
namespace {

// Small pages, 16 a block, on the bench's small device.
Geometry SmallPages() {
  Geometry g;
  g.bus_width = 8, g.main_words = 512, g.spare_words = 16, g.pages_per_block = 16;
  return g;
}

const bool kRows = RegisterScheme(
    39, SkipRowsWithOwnPages(SmallPages(), [](uint32_t logical, uint32_t page) { return logical == 0 && page == 15; }));

}  // namespace
}  // namespace bbm_test
