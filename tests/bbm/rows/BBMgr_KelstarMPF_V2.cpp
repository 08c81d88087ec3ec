// Bench rows of "Kelstar Multiple Partition V2 style": the QMP layout, and with five
// partitions the pages of partition 5's last data block past its valid count left out.
#include <gtest/gtest.h>

#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = QmpRows();
  // Partition 5: 8 data blocks of 4 pages and 29 valid pages, so the last data block
  // (55) keeps pages 0 and 1.
  const std::vector<Partition> five{{0, 11, 8}, {12, 23, 8}, {24, 35, 8}, {36, 47, 8}, {48, 63, 8}};
  SchemeRow row;
  row.name = "valid_pages_of_partition_5";
  row.setup.geometry = QmpGeometry();
  row.setup.settings = QmpSettings(five);
  row.setup.settings["QMP Partition 5 validpagecnt"] = 29;
  row.setup.bad[1] = {50};
  const auto layout = ExpectQmpLayout({five, {}, {}});
  row.check = [layout](SchemeBench& bench) {
    layout(bench);
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t block = d == 1 ? 56 : 55;
      for (uint32_t page = 0; page < 4; ++page)
        EXPECT_EQ(bench.Flash(d).Page(block, page) != nullptr, page <= 1) << "DUT" << d << " page " << page;
    }
  };
  rows.push_back(row);
  return rows;
}

const bool kRows = RegisterScheme(221, Rows());

}  // namespace
}  // namespace bbm_test
