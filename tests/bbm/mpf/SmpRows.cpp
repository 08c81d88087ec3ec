#include "SmpRows.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "PartitionTestSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {24, 43, 12}, {44, 63, 12}};
// A boot area that keeps one block to spare.
const std::vector<Partition> kBootParts{{0, 11, 11}, {24, 43, 12}, {44, 63, 12}};

// Data block i of a partition in the partition's i-th good block, or nowhere.
std::function<void(SchemeBench&)> ExpectSmpLayout(bool boot) {
  return [boot](SchemeBench& bench) {
    const std::vector<Partition>& parts = boot ? kBootParts : kParts;
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
      for (std::size_t n = 0; n < parts.size(); ++n) {
        const Partition& p = parts[n];
        const bool boot_area = boot && n == 0;
        std::vector<uint32_t> good;
        for (uint32_t b = p.start; b <= p.end; ++b)
          if (!bad.count(b)) good.push_back(b);
        const uint32_t data = boot_area ? p.end - p.start : p.length;
        for (uint32_t i = 0; i < data && i < good.size(); ++i) {
          expected.insert(good[i]);
          EXPECT_EQ(bench.ImageBlockIn(d, good[i]), boot_area ? 0 : p.start + i) << "DUT" << d << " block " << good[i];
        }
      }
    });
  };
}

}  // namespace

std::map<std::string, uint32_t> SmpSettings(const Geometry& g, const std::vector<Partition>& parts) {
  std::map<std::string, uint32_t> s{{"SMP Partition Number", static_cast<uint32_t>(parts.size())}};
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string name = SettingName("SMP Partition ", static_cast<uint32_t>(n + 1));
    s[name + " Start"] = parts[n].start * g.pages_per_block;
    s[name + " End"] = parts[n].end * g.pages_per_block;
    s[name + " Length"] = parts[n].length * g.pages_per_block;
  }
  return s;
}

std::vector<SchemeRow> SmpRows(bool boot) {
  const Geometry g;
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectSmpLayout(boot));
  for (SchemeRow& row : rows) {
    row.setup.settings = SmpSettings(g, boot ? kBootParts : kParts);
    // Six bad blocks in the boot area leave it short: not on DUT 0, which Read takes its
    // data from and where the boot area's last blocks then have no block.
    if (boot && row.name == "run_at_start") std::swap(row.setup.bad[0], row.setup.bad[1]);
  }
  return rows;
}

}  // namespace bbm_test
