// Bench rows of "Multi bad block scheme multi partition style" (243): blocks 0-7 in
// place, 8-15 in pairs, 16-39 and 40-63 skipping with 16 data blocks each.
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"

namespace bbm_test {
namespace {

void ExpectMbbsLayout(SchemeBench& bench) {
  ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
    const auto place = [&](uint32_t logical, uint32_t phys) {
      expected.insert(phys);
      EXPECT_EQ(bench.ImageBlockIn(d, phys), logical) << "DUT" << d << " block " << phys;
    };
    for (uint32_t b = 0; b < 8; ++b)
      if (!bad.count(b)) place(b, b);
    for (uint32_t b = 8; b < 16; b += 2)
      if (!bad.count(b) && !bad.count(b + 1)) place(b, b), place(b + 1, b + 1);
    for (uint32_t start : {16u, 40u}) {
      uint32_t phys = start;
      for (uint32_t logical = start; logical < start + 16; ++logical, ++phys) {
        while (bad.count(phys)) ++phys;
        place(logical, phys);
      }
    }
  });
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Geometry{}, ExpectMbbsLayout);
  const uint32_t parts[4][3] = {{0, 8, 8}, {8, 8, 8}, {16, 16, 24}, {40, 16, 24}};
  for (SchemeRow& row : rows)
    for (uint32_t n = 0; n < 4; ++n) {
      const std::string name = SettingName("ALG_MBBS: Partition ", n);
      row.setup.settings[name + " Start"] = parts[n][0];
      row.setup.settings[name + " Length"] = parts[n][1];
      row.setup.settings[name + " Size"] = parts[n][2];
    }
  return rows;
}

const bool kRows = RegisterScheme(243, Rows());

}  // namespace
}  // namespace bbm_test
