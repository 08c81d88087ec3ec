/*
 * Collects bench rows by scheme id in one process-wide map, and supplies rows and layout checks
 * that schemes can share. Row files call RegisterScheme during static initialisation; tests later
 * read the merged entries through RegisteredSchemeEntries. A geometry becomes seven bad-block
 * patterns, PatternRow turns a pattern into a row, and SkipPatternRows adds outcomes, waivers and
 * checks. The layout checks need a bench that has run and compare its flash models with the image
 * block by block.
 */
#include "SchemeRows.h"

#include <gtest/gtest.h>

#include <set>

namespace bbm_test {
namespace {

// A function-local static is built on first use, so registration works in whatever order the
// static initialisers of different files run.
std::map<uint32_t, SchemeEntry>& Entries() {
  static std::map<uint32_t, SchemeEntry> entries;
  return entries;
}

// n blocks spread evenly over [first, last].
std::vector<uint32_t> Spread(uint32_t first, uint32_t last, uint32_t n) {
  std::vector<uint32_t> out;
  if (n == 0) return out;
  // The division rounds down, so the result may stop short of last: Spread(1, 1023, 20) steps by
  // 53 and ends at 1008. n = 1 would divide by zero and takes first alone.
  const uint32_t step = n > 1 ? (last - first) / (n - 1) : 0;
  for (uint32_t i = 0; i < n; ++i) out.push_back(first + i * step);
  return out;
}

std::vector<uint32_t> Run(uint32_t first, uint32_t n) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < n; ++i) out.push_back(first + i);
  return out;
}

}  // namespace

bool RegisterScheme(SchemeEntry entry) {
  for (SchemeRow& row : entry.rows) row.setup.scheme_id = entry.id;
  // entry is copied, not moved, because an id already present still needs its rows for the append
  // below. The first default_construct registered for an id stays.
  auto [it, fresh] = Entries().try_emplace(entry.id, entry);
  if (!fresh) {
    SchemeEntry& kept = it->second;
    if (!kept.default_construct) kept.default_construct = entry.default_construct;
    kept.rows.insert(kept.rows.end(), entry.rows.begin(), entry.rows.end());
  }
  return true;
}

bool RegisterScheme(uint32_t id, std::vector<SchemeRow> rows, std::optional<ExpectedAbort> default_construct) {
  SchemeEntry entry;
  entry.id = id;
  entry.default_construct = std::move(default_construct);
  entry.rows = std::move(rows);
  return RegisterScheme(std::move(entry));
}

const std::map<uint32_t, SchemeEntry>& RegisteredSchemeEntries() { return Entries(); }

std::vector<BadPattern> StandardBadPatterns(const Geometry& g) {
  const uint32_t n = g.dev_blocks;
  const uint32_t max = g.max_bad_blocks;
  std::vector<BadPattern> p;
  p.push_back({"none", {}, 0x0F, false, false});
  p.push_back({"block0_on_dut1", {{{}, {0}, {}, {}}}, 0x0F, false, true});
  p.push_back({"run_at_start", {{Run(1, max), {}, Run(1, max / 2), {}}}, 0x0F, false, false});
  // Just below the end of the skip area, so that its last logical blocks reach the top.
  p.push_back({"run_near_end", {{{}, {}, {}, Run(n - max - max / 2, max)}}, 0x0F, false, false});
  p.push_back({"max_spread", {{Spread(1, n - 1, max), Spread(2, n - 2, max), {}, {}}}, 0x0F, false, false});
  p.push_back({"max_plus_one", {{{}, {}, Spread(1, n - 1, max + 1), {}}}, 0x0F, true, false});
  // 0x0B has bits 0, 1 and 3 set, so DUT2 is inactive and the layout checks pass over it, bad
  // blocks 5 to 7 included.
  p.push_back({"per_dut_dut2_inactive", {{{3}, {n / 4, n / 4 + 1}, {5, 6, 7}, {n / 8, n / 2, n - 1}}}, 0x0B, false,
               false});
  return p;
}

SchemeRow PatternRow(const Geometry& g, const BadPattern& pattern) {
  SchemeRow row;
  row.name = pattern.name;
  row.setup.geometry = g;
  row.setup.bad = pattern.bad;
  row.setup.active_duts = pattern.active_duts;
  return row;
}

std::vector<SchemeRow> SkipPatternRows(const Geometry& g, const std::function<void(SchemeBench&)>& check) {
  std::vector<SchemeRow> rows;
  for (const BadPattern& pattern : StandardBadPatterns(g)) {
    SchemeRow row = PatternRow(g, pattern);
    row.waive_bad_block_writes = pattern.overflows;
    if (!pattern.overflows) row.check = check;
    rows.push_back(row);
    if (pattern.overflows || pattern.block0) {
      // Copied once row is complete, so the waiver carries over; the check is cleared since a
      // refused power-up leaves no layout to compare.
      SchemeRow stop = row;
      stop.name += "_host_stops";
      stop.setup.report_policy = sim::ReportPolicy::kStop;
      stop.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
      stop.check = {};
      rows.push_back(stop);
    }
  }
  return rows;
}

namespace {

// Logical block b of the image (below the scheme's count) in the b-th block of every
// active DUT, counting only good blocks when skip_bad is set.
void ExpectLinearLayout(SchemeBench& bench, bool skip_bad) {
  const Geometry& g = bench.Setup().geometry;
  ASSERT_NE(bench.Scheme(), nullptr);
  const uint32_t image_blocks = static_cast<uint32_t>(bench.Image().size() / g.BlockBytes());
  const uint32_t count = std::min(bench.Scheme()->NumBlocksProgGet(), image_blocks);
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    uint32_t logical = 0;
    for (uint32_t block = 0; block < g.dev_blocks && logical < count; ++block) {
      // With blocks 2 and 3 bad, logical blocks 0, 1 and 2 are expected in blocks 0, 1 and 4.
      // Without skip_bad, logical equals block throughout.
      if (skip_bad && bad.count(block)) {
        EXPECT_FALSE(bench.Flash(d).Owner(block)) << "DUT" << d << " bad block " << block << " written";
        continue;
      }
      EXPECT_EQ(bench.ImageBlockIn(d, block), logical) << "DUT" << d << " block " << block;
      ++logical;
    }
    // The loop also stops at the end of the device; this tells that case from a complete image.
    EXPECT_EQ(logical, count) << "DUT" << d << " ran out of good blocks";
  }
}

}  // namespace

void ExpectSkipLayout(SchemeBench& bench) { ExpectLinearLayout(bench, true); }
void ExpectIdentityLayout(SchemeBench& bench) { ExpectLinearLayout(bench, false); }

}  // namespace bbm_test
