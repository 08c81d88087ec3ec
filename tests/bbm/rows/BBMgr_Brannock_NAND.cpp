// Bench rows of "Brannock NAND": the user area in place, its bad blocks on their pool
// replacements, the five table blocks on each chip's top good blocks; on both buses.
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> BrannockPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t k = g.img_blocks - g.max_bad_blocks;
  if (logical >= k - 5) {
    uint32_t left = logical - (k - 5);
    for (uint32_t b = g.dev_blocks; b-- > 0;)
      if (!IsBad(bench, dut, b) && left-- == 0) return b;
    return std::nullopt;
  }
  if (!IsBad(bench, dut, logical)) return logical;
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  const uint32_t j = static_cast<uint32_t>(std::find(bad.begin(), bad.end(), logical) - bad.begin());
  return GoodFrom(bench, dut, g.dev_blocks - g.max_bad_blocks - 5, g.dev_blocks - g.max_bad_blocks - 5 + j);
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  for (const Geometry& g : {Page2112(8), Page2112(16), Page528(8)}) {
    const uint32_t tables = g.img_blocks - g.max_bad_blocks - 5;
    for (SchemeRow row : SkipPatternRows(g, [tables](SchemeBench& bench) {
           ExpectLayout(bench, BrannockPlace, [tables](uint32_t logical, uint32_t) { return logical >= tables; });
         })) {
      row.name = std::to_string(g.bus_width) + "bit_" + std::to_string(g.PageBytes()) + "_" + row.name;
      rows.push_back(row);
    }
  }
  return rows;
}

const bool kRows = RegisterScheme(174, Rows());

}  // namespace
}  // namespace bbm_test
