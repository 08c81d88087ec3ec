#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {

Geometry Small(uint32_t pages_per_block, uint8_t bus_width, uint32_t spare_words) {
  Geometry g;
  g.pages_per_block = pages_per_block;
  g.bus_width = bus_width;
  g.spare_words = spare_words;
  return g;
}

Geometry SmallLargePage() {
  Geometry g = Small(4, 8, 64);
  g.main_words = 16;
  return g;
}

SchemeRow Row(std::string name, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
              std::function<void(SchemeBench&)> check) {
  SchemeRow row;
  row.name = std::move(name);
  row.setup.geometry = g;
  row.setup.bad = std::move(bad);
  row.check = std::move(check);
  return row;
}

SchemeRow HostStops(SchemeRow row) {
  row.name += "_host_stops";
  row.setup.report_policy = sim::ReportPolicy::kStop;
  row.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
  row.check = {};
  return row;
}

SchemeRow Aborts(SchemeRow row, const std::string& step, uint32_t code) {
  row.outcome = {RowOutcome::Kind::kAborts, step, {code, std::nullopt}};
  row.check = {};
  return row;
}

std::vector<SchemeRow> WithSettings(std::vector<SchemeRow> rows, const Settings& settings) {
  for (SchemeRow& row : rows) row.setup.settings = settings;
  return rows;
}

bool ActiveBadIn(const BenchSetup& setup, uint32_t first, uint32_t blocks) {
  for (uint32_t d = 0; d < 4; ++d)
    if (setup.active_duts >> d & 1u)
      for (uint32_t b : setup.bad[d])
        if (b >= first && b - first < blocks) return true;
  return false;
}

std::vector<SchemeRow> PlainRows(const Geometry& g, const Settings& settings) {
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectSkipLayout);
  rows.push_back(Row("blocks_0_and_1", g, {{{0, 1}, {1}, {}, {}}}, ExpectSkipLayout));
  rows.push_back(Row("last_block_bad", g, {{{}, {g.dev_blocks - 1}, {}, {}}}, ExpectSkipLayout));
  return WithSettings(rows, settings);
}

}  // namespace bbm_test::skip
