/*
 * Predicts where each logical block should lie from the partitions and the bad blocks in the bench
 * setup, without asking the scheme, so that a test compares two separate answers. AreaPlaced maps
 * the table blocks of the chosen area; MpfPlace consults that map first, then the partitions, and
 * yields nothing where no block is due. MpfRows wraps the prediction into layout checks for the
 * standard patterns, and ExpectTableOnChip uses it to find a table page in the flash and test its
 * marks.
 */
#include "MpfTableSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace bbm_test {
namespace {

bool IsBad(const SchemeBench& bench, uint32_t dut, uint32_t block) {
  const std::vector<uint32_t>& bad = bench.Setup().bad[dut];
  return std::find(bad.begin(), bad.end(), block) != bad.end();
}

// The table area's placed blocks: logical -> physical.
std::map<uint32_t, uint32_t> AreaPlaced(const SchemeBench& bench, const Partition& last, TableArea area,
                                        uint32_t dut) {
  const uint32_t n = bench.Setup().geometry.dev_blocks;
  std::map<uint32_t, uint32_t> placed;
  if (area == TableArea::kLastPartitionTop) {
    // The counter is signed so that the countdown can end when start is 0. If every block is bad
    // the map stays empty and MpfPlace falls through to the partition rules.
    for (int64_t b = last.end; b >= last.start; --b)
      if (!IsBad(bench, dut, static_cast<uint32_t>(b))) {
        placed[n - 1] = static_cast<uint32_t>(b);
        break;
      }
  } else if (area == TableArea::kLastPartitionFour) {
    int64_t phys = n - 1;
    // With 62 bad on 64 blocks, logical 63, 62, 61 and 60 go to 63, 61, 60 and 59. last.start
    // limits the logical numbers, not the blocks taken.
    for (uint32_t i = 0; i < 4 && int64_t{n} - 1 - i >= last.start; ++i) {
      while (phys >= 0 && IsBad(bench, dut, static_cast<uint32_t>(phys))) --phys;
      if (phys < 0) break;
      placed[n - 1 - i] = static_cast<uint32_t>(phys--);
    }
  } else if (area == TableArea::kLastFourBlocks) {
    uint32_t next = n - 1;
    // next drops by one per good block found, which ends the loop after two: with n = 64 and 63
    // bad, 63 goes to 62 and 62 to 61.
    for (uint32_t b = n; b-- > n - 4 && next + 2 >= n;)
      if (!IsBad(bench, dut, b)) placed[next--] = b;
  }
  return placed;
}

}  // namespace

std::optional<uint32_t> MpfPlace(const SchemeBench& bench, const std::vector<Partition>& parts, TableArea area,
                                 uint32_t dut, uint32_t logical) {
  std::vector<Partition> used;
  for (const Partition& p : parts)
    if (p.start != 0xFFFFFFFFu) used.push_back(p);
  const bool has_area = area == TableArea::kLastPartitionTop || area == TableArea::kLastPartitionFour;
  // used.back() is read for every area but kNone, so those need at least one used partition.
  const std::map<uint32_t, uint32_t> placed =
      area == TableArea::kNone ? std::map<uint32_t, uint32_t>{} : AreaPlaced(bench, used.back(), area, dut);
  if (placed.count(logical)) return placed.at(logical);
  for (size_t k = 0; k < used.size(); ++k) {
    const Partition& p = used[k];
    if (logical < p.start || logical > p.end) continue;
    if (has_area && k + 1 == used.size()) {
      for (const auto& [l, b] : placed)
        if (b == logical) return std::nullopt;
      if (IsBad(bench, dut, logical)) return std::nullopt;
      return logical;
    }
    // In partition 40-63 with 41 bad, logical 41 gives i = 1: block 40 counts it down to 0, 41 is
    // skipped and 42 is returned.
    uint32_t i = logical - p.start;
    for (uint32_t b = p.start; b <= p.end; ++b) {
      if (IsBad(bench, dut, b)) continue;
      if (i-- == 0) return b;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

void ExpectTableOnChip(SchemeBench& bench, const std::vector<Partition>& parts, TableArea area, uint32_t logical,
                       uint32_t sig_at, uint8_t sig, const std::function<uint32_t(uint32_t)>& map_place) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::optional<uint32_t> block = MpfPlace(bench, parts, area, d, logical);
    if (!block) continue;
    const std::vector<uint8_t>* page = bench.Flash(d).Page(*block, 0);
    ASSERT_TRUE(page) << "DUT" << d << " logical " << logical;
    EXPECT_EQ((*page)[sig_at], sig) << "DUT" << d << " logical " << logical;
    for (uint32_t bad : bench.Setup().bad[d])
      EXPECT_EQ(((*page)[map_place(bad >> 2)] >> (2 * (bad & 3))) & 3u, 0u) << "DUT" << d << " bad " << bad;
  }
}

std::vector<SchemeRow> MpfRows(const Geometry& g, const std::vector<Partition>& parts, TableArea area, bool tables,
                               bool own_other_pages, const std::map<std::string, uint32_t>& extra,
                               const std::function<void(SchemeBench&)>& more) {
  const uint32_t n = g.dev_blocks;
  // parts and area are captured by value because the checks run after this function has returned.
  const auto place = [parts, area](const SchemeBench& bench, uint32_t dut, uint32_t logical) {
    return MpfPlace(bench, parts, area, dut, logical);
  };
  const auto own = [n, tables, own_other_pages](uint32_t logical, uint32_t page) {
    return tables && logical + 2 >= n && (page == 0 || own_other_pages);
  };
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(g)) {
    row.setup.settings = QmpSettings(parts);
    for (const auto& [name, value] : extra) row.setup.settings[name] = value;
    if (row.outcome.kind == RowOutcome::Kind::kPasses && !row.waive_bad_block_writes) {
      row.check = [place, own, more](SchemeBench& bench) {
        ExpectLayout(bench, place, own);
        if (more) more(bench);
      };
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace bbm_test
