// Bench rows of "Skip_QD_BBT_MPF" (244): two QMP partitions (blocks 0-13 with 8 data
// blocks, 14-29 with 10) and the table pair on each chip's last two good blocks. It
// refuses this build's device when it is built.
#include <gtest/gtest.h>

#include <set>

#include "ErrorCodes.h"
#include "SchemeRows.h"
#include "TablePageSupport.h"
#include "mpf/PartitionTestSupport.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 13, 8}, {14, 29, 10}};

// The i-th good block from the device end (0: the last).
std::optional<uint32_t> TopGood(const std::set<uint32_t>& bad, uint32_t dev, uint32_t i) {
  for (uint32_t block = dev; block-- > 0;)
    if (!bad.count(block) && i-- == 0) return block;
  return std::nullopt;
}

// Data block i of a partition on its i-th good block, unless that is one of the table
// blocks; logical blocks 30 and 31 on the table pair.
std::optional<uint32_t> MpfPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const uint32_t dev = bench.Setup().geometry.dev_blocks;
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  if (logical + 2 >= dev) return TopGood(bad, dev, dev - 1 - logical);
  const std::optional<uint32_t> bbt1 = TopGood(bad, dev, 1);
  for (const Partition& p : kParts) {
    if (logical < p.start || logical >= p.start + p.length) continue;
    uint32_t i = logical - p.start;
    for (uint32_t b = p.start; b <= p.end; ++b)
      if (!bad.count(b) && i-- == 0) return bbt1 && b >= *bbt1 ? std::nullopt : std::optional<uint32_t>(b);
  }
  return std::nullopt;
}

std::vector<SchemeRow> Rows() {
  Geometry g;
  g.dev_blocks = g.img_blocks = 32;
  g.bus_width = 8;
  g.main_words = 2048;
  g.spare_words = 64;
  const uint32_t dev = g.dev_blocks;
  std::vector<SchemeRow> rows = SkipPatternRows(g, [dev](SchemeBench& bench) {
    ExpectLayout(bench, MpfPlace, [dev](uint32_t logical, uint32_t page) { return logical + 2 >= dev && page < 2; });
  });
  std::map<std::string, uint32_t> settings = QmpSettings(kParts);
  for (uint32_t n = 1; n <= 16; ++n) settings[SettingName("QMP Partition ", n, " Attribute")] = 0;
  for (SchemeRow& row : rows) row.setup.settings = settings;
  return rows;
}

const bool kRows = RegisterScheme(244, Rows(), ExpectedAbort{ERR_RUNTIME, "Not supported NAND GEOMETRY "});

}  // namespace
}  // namespace bbm_test
