#include "QmpV21Rows.h"

#include <gtest/gtest.h>

#include <set>

#include "PartitionTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kOffsetBlocks = 2;
// In any order, with reserves of 8 blocks, so that no standard pattern runs a partition
// short. Partition 0 lies where DUT 0, the one Read takes, has no bad block in any
// pattern: under scheme 182 a bad block there has no block at all.
const std::vector<Partition> kPartitions{{38, 47, 7}, {0, 19, 12}, {20, 37, 10}, {48, 63, 8}};

// The n-th block from first that is not listed, none past last.
std::optional<uint32_t> NthGood(const std::set<uint32_t>& bad, uint32_t first, uint32_t n, uint32_t last) {
  for (uint32_t b = first; b <= last; ++b) {
    if (bad.count(b)) continue;
    if (n-- == 0) return b;
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, uint32_t> QmpV21Settings(const Geometry& g, const std::vector<Partition>& partitions,
                                               uint32_t offset_blocks) {
  std::map<std::string, uint32_t> settings{
      {"QMP Max Partitions", static_cast<uint32_t>(partitions.size())},
      {"QMP Data Offset", offset_blocks * g.pages_per_block * (g.main_words + g.spare_words)}};
  for (uint32_t i = 0; i < partitions.size(); ++i) {
    const std::string prefix = "QMP Partition " + std::to_string(i);
    settings[prefix + " Start"] = partitions[i].start;
    settings[prefix + " End"] = partitions[i].end;
    settings[prefix + " Length"] = partitions[i].length;
  }
  return settings;
}

std::function<void(SchemeBench&)> ExpectQmpV21Layout(std::vector<Partition> partitions, uint32_t offset_blocks,
                                                     bool plain_first) {
  return [=](SchemeBench& bench) {
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
      for (uint32_t j = 0; j < partitions.size(); ++j) {
        const Partition& p = partitions[j];
        if (p.start == 0xFFFFFFFFu) continue;
        for (uint32_t i = 0; i < p.length; ++i) {
          const uint32_t logical = p.start + offset_blocks + i;
          std::optional<uint32_t> block;
          if (plain_first && j == 0) {
            // One for one, short of a listed block and of the End block.
            if (logical < p.end && !bad.count(p.start + i)) block = p.start + i;
          } else if (plain_first) {
            // The walk starts offset blocks below Start (not below 0).
            const uint32_t from = p.start > offset_blocks ? p.start - offset_blocks : 0;
            block = NthGood(bad, from, logical - offset_blocks - from, p.end);
          } else {
            block = NthGood(bad, p.start, i, p.end);
          }
          if (!block) continue;
          EXPECT_EQ(bench.ImageBlockIn(d, *block), logical) << "DUT" << d << " block " << *block;
          expected.insert(*block);
        }
      }
    });
  };
}

std::vector<SchemeRow> QmpV21Rows(bool plain_first) {
  const Geometry g;
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectQmpV21Layout(kPartitions, kOffsetBlocks, plain_first));
  for (SchemeRow& row : rows) row.setup.settings = QmpV21Settings(g, kPartitions, kOffsetBlocks);

  // Three bad blocks in partition 1 against a reserve of two: its last data block has
  // no block on DUT 1, whatever the host answers to the report.
  const std::vector<Partition> tight{{0, 9, 8}, {10, 19, 8}, {20, 63, 40}};
  SchemeRow row;
  row.name = "short_partition";
  row.setup.geometry = g;
  row.setup.settings = QmpV21Settings(g, tight, 0);
  row.setup.bad[1] = {12, 13, 14};
  row.check = ExpectQmpV21Layout(tight, 0, plain_first);
  AddUnderBothAnswers(rows, row, false);
  return rows;
}

}  // namespace bbm_test
