// Bench rows of "AMBERLY": the user area in place, its bad blocks on the reserved area's
// good blocks from the top down, the map pages in the chip's last two blocks.
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> AmberlyPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const uint32_t n = bench.Setup().geometry.dev_blocks, r = n - 20 * (n / 1024) - 2;
  if (!IsBad(bench, dut, logical) || logical >= n - 2) return logical;
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  uint32_t j = static_cast<uint32_t>(std::find(bad.begin(), bad.end(), logical) - bad.begin());
  for (uint32_t b = n - 2; b-- > r;)
    if (!IsBad(bench, dut, b) && j-- == 0) return b;
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const auto check = [](SchemeBench& bench) {
    ExpectLayout(bench, AmberlyPlace, [](uint32_t logical, uint32_t page) { return logical >= 1022 && page == 0; });
  };
  const auto add = [&](const char* name, std::array<std::vector<uint32_t>, 4> bad, uint8_t active) {
    rows.push_back(DeviceRow(name, Page528(8, 1024, 2, 20), std::move(bad), active, check));
  };
  add("no_bad_blocks", {}, 0x0F);
  add("user_and_reserved_bad", {{{7, 1021}, {0, 500}, {1002, 1003, 30}, {}}}, 0x0F);
  add("dut2_inactive", {{{}, {1, 2, 3}, {4}, {900}}}, 0x0B);
  return rows;
}

const bool kRows = RegisterScheme(218, Rows());

}  // namespace
}  // namespace bbm_test
