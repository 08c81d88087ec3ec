// Bench rows of "File System style": every logical block in its own block but the bad ones,
// which lie in the reserve at the device end, the k-th bad block in the k-th good reserve
// block; page 0 of block 0 the scheme's own.
#include <algorithm>

#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> Place(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  const std::vector<uint32_t>& bad = bench.Setup().bad[dut];
  const auto k = std::find(bad.begin(), bad.end(), logical);
  if (k == bad.end()) return logical;
  uint32_t i = static_cast<uint32_t>(k - bad.begin());
  for (uint32_t b = g.dev_blocks - g.max_bad_blocks; b < g.dev_blocks; ++b)
    if (std::find(bad.begin(), bad.end(), b) == bad.end() && i-- == 0) return b;
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const Geometry g;
  for (SchemeRow row : SkipPatternRows(g)) {
    // The image fills the user area: its size is checked against it.
    row.setup.image_blocks = g.dev_blocks - g.max_bad_blocks;
    if (row.check)
      row.check = [](SchemeBench& bench) {
        ExpectLayout(bench, Place, [](uint32_t logical, uint32_t page) { return logical == 0 && page == 0; });
      };
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(11, Rows());

}  // namespace
}  // namespace bbm_test
