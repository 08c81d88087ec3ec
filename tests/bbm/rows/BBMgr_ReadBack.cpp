// Bench rows of "BBM_ReadBack": every image block in its chip window, and nothing on any
// chip for a block that is bad on one of them (its null pages), unless bad blocks are read.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

struct Window {
  bool move = false;
  uint32_t from = 0;
  uint32_t total = 0;  // 0: up to the device end
  bool read_bad = false;
};

Placement ReadBackPlace(Window w) {
  return [w](const SchemeBench& bench, uint32_t, uint32_t logical) -> std::optional<uint32_t> {
    const Geometry& g = bench.Setup().geometry;
    const uint32_t total = w.total ? w.total : g.dev_blocks - w.from;
    if (w.move ? logical >= total : logical < w.from || logical >= w.from + total) return std::nullopt;
    const uint32_t chip = w.move ? logical + w.from : logical;
    if (w.read_bad) return chip;
    for (uint32_t d = 0; d < 4; ++d) {
      const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
      if (bench.Setup().active_duts >> d & 1u && bad.count(chip)) return std::nullopt;
    }
    return chip;
  };
}

std::map<std::string, uint32_t> Settings(const Window& w) {
  std::map<std::string, uint32_t> s{{"BBM RB: Move Read Blocks", w.move}, {"BBM RB: Read Bad Blocks", w.read_bad}};
  if (w.from) s["BBM RB: Read Chip Blocks From"] = w.from;
  if (w.total) s["BBM RB: Total Read Blocks"] = w.total;
  return s;
}

std::vector<SchemeRow> Rows() {
  const Geometry g;
  std::vector<SchemeRow> rows;
  const std::pair<const char*, Window> windows[] = {
      {"", {}},
      {"_moved_8_20", {true, 8, 20, false}},
      {"_in_place_from_8", {false, 8, 0, false}},
      {"_reading_bad_blocks", {false, 0, 0, true}},
  };
  for (const auto& [suffix, w] : windows)
    for (const BadPattern& pattern : StandardBadPatterns(g)) {
      SchemeRow row;
      row.name = pattern.name + suffix;
      row.setup.geometry = g;
      row.setup.bad = pattern.bad;
      row.setup.active_duts = pattern.active_duts;
      row.setup.settings = Settings(w);
      // Bad blocks never stop it, whatever the host answers.
      row.setup.report_policy = sim::ReportPolicy::kStop;
      row.waive_bad_block_writes = w.read_bad;
      row.check = [w](SchemeBench& bench) { ExpectLayout(bench, ReadBackPlace(w), {}); };
      rows.push_back(row);
    }
  return rows;
}

const bool kRows = RegisterScheme(140, Rows());

}  // namespace
}  // namespace bbm_test
