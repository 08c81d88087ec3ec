// Bench rows of "TOVIK UBI Style": a UBI partition (with an erased data block and its blank
// blocks) and a plain one, each skipping the bad blocks of its own range.
#include <gtest/gtest.h>

#include "TablePageSupport.h"
#include "device/DeviceTestSupport.h"
#include "device/TovikUbiSupport.h"

namespace bbm_test {
namespace {

// UBI {0, 10, 0, 20} (data 1-10, blanks 19-28), plain {10, 8, 20, 12} (data 11-18).
std::optional<uint32_t> UbiPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  if (logical >= 1 && logical <= 10) return GoodFrom(bench, dut, 0, logical - 1);
  if (logical >= 11 && logical <= 18) return GoodFrom(bench, dut, 20, 20 + logical - 11);
  if (logical >= 19 && logical <= 28) return GoodFrom(bench, dut, 0, logical - 9);
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  for (uint8_t bus : {8, 16}) {
    SchemeRow row;
    row.name = std::to_string(bus) + "bit_plain_range_and_outside_bad";
    row.setup.geometry = Page528(bus, 64, 4, 6);
    std::set<uint32_t> erased{3};
    for (uint32_t b = 19; b <= 28; ++b) erased.insert(b);
    row.setup.image = UbiImage(row.setup.geometry, {{0, 10, 0, 20, true}, {10, 8, 20, 12, false}}, erased);
    row.setup.bad = {{{22}, {45, 60}, {21, 25, 31}, {}}};
    row.setup.active_duts = bus == 8 ? 0x0F : 0x0B;
    row.check = [](SchemeBench& bench) {
      ExpectLayout(bench, UbiPlace, [](uint32_t logical, uint32_t) { return logical == 3 || logical >= 19; });
    };
    rows.push_back(row);
  }
  return rows;
}

const bool kRows = RegisterScheme(250, Rows());

}  // namespace
}  // namespace bbm_test
