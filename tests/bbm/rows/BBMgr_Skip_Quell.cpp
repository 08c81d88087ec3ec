// Bench rows of "Skip Quell": Skip's layout over nine back-to-back partitions with the gaps
// left out, page 0 of block 0 the chip's partition header.
#include <string>
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

// Appended piece by piece: the cross compiler warns of a literal plus a string here.
std::string Name(uint32_t n, const char* field) {
  std::string name = "QMP Partition ";
  name += std::to_string(n);
  name += field;
  return name;
}

std::vector<SchemeRow> Rows() {
  std::map<std::string, uint32_t> settings;
  for (uint32_t n = 1; n <= 9; ++n) {
    settings[Name(n, " Start")] = 6 * (n - 1);
    settings[Name(n, " End")] = 6 * n - 1;
    settings["QMP Partition " + std::to_string(n) + " Length"] = 4;
  }
  std::vector<SchemeRow> rows =
      SkipRowsWithOwnPages(Page2112(8), [](uint32_t logical, uint32_t page) { return logical == 0 && page == 0; });
  for (SchemeRow& row : rows) row.setup.settings = settings;
  return rows;
}

const bool kRows = RegisterScheme(267, Rows());

}  // namespace
}  // namespace bbm_test
