// Bench rows of "RBAZRK25": the user area in place, its bad blocks on the reserved area's
// good blocks from the top down, the map and its duplicate on the map area's first good
// blocks from either end.
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> ZrkPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const uint32_t d_blocks = bench.Setup().geometry.dev_blocks;
  if (logical == 1976 || logical == 1977) {
    uint32_t b = logical == 1976 ? 1976 : 1983;
    while (IsBad(bench, dut, b)) b += logical == 1976 ? 1 : -1;
    return b;
  }
  if (!IsBad(bench, dut, logical)) return logical;
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  uint32_t j = static_cast<uint32_t>(std::find(bad.begin(), bad.end(), logical) - bad.begin());
  for (uint32_t b = d_blocks; b-- > 1984;)
    if (!IsBad(bench, dut, b) && j-- == 0) return b;
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const auto check = [](SchemeBench& bench) {
    ExpectLayout(bench, ZrkPlace, [](uint32_t logical, uint32_t) { return logical >= 1976; });
  };
  const auto add = [&](const char* name, std::array<std::vector<uint32_t>, 4> bad, uint8_t active) {
    rows.push_back(DeviceRow(name, Page528(8, 2048, 2, 20), std::move(bad), active, check));
  };
  add("no_bad_blocks", {}, 0x0F);
  add("user_reserved_and_map_area_bad", {{{5, 1977, 2047}, {1976, 1983}, {0, 100, 2040}, {}}}, 0x0F);
  add("many_bad_dut1_inactive", {{{1, 2, 3}, {10, 20, 30, 40}, {}, {1500, 1975, 2000}}}, 0x0D);
  return rows;
}

const bool kRows = RegisterScheme(275, Rows());

}  // namespace
}  // namespace bbm_test
