// Bench rows of "Mixed style Multiple Partition" (156): a skip partition, a partition
// that leaves bad blocks in place and a two-block table partition at the device end.
#include <gtest/gtest.h>

#include <string>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {
namespace {

// One 528-byte sector a page: the table has room on page 0.
Geometry MixedGeometry() {
  Geometry g;
  g.bus_width = 8;
  g.main_words = 512;
  g.spare_words = 16;
  return g;
}

std::map<std::string, uint32_t> MixedSettings() {
  std::map<std::string, uint32_t> s = QmpSettings({{0, 31, 24}, {32, 47, 16}, {48, 63, 2}});
  s["QMP Partition 1 Style"] = 1;
  s["QMP Partition 2 Style"] = 0;
  s["QMP Partition 3 Style"] = 2;
  return s;
}

// Skip data from block 0 in the first partition, block for block in the second (a bad
// block left unwritten), image blocks 63 and 62 on the two highest good blocks with the
// table's signature on page 0 and the image on the later pages.
void ExpectMixedLayout(SchemeBench& bench) {
  const Geometry& g = bench.Setup().geometry;
  ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
    std::vector<uint32_t> good;
    for (uint32_t b = 0; b < 32; ++b)
      if (!bad.count(b)) good.push_back(b);
    for (uint32_t i = 0; i < 24; ++i) {
      expected.insert(good[i]);
      EXPECT_EQ(bench.ImageBlockIn(d, good[i]), i) << "DUT" << d;
    }
    for (uint32_t b = 32; b < 48; ++b) {
      if (bad.count(b)) continue;
      expected.insert(b);
      EXPECT_EQ(bench.ImageBlockIn(d, b), b) << "DUT" << d;
    }
    uint32_t phys = 64;
    for (uint32_t logical : {63u, 62u}) {
      do --phys;
      while (bad.count(phys));
      expected.insert(phys);
      const std::vector<uint8_t>* table = bench.Flash(d).Page(phys, 0);
      const std::vector<uint8_t>* data = bench.Flash(d).Page(phys, 1);
      ASSERT_TRUE(table && data) << "DUT" << d << " block " << phys;
      EXPECT_EQ(std::string(table->begin() + 514, table->begin() + 518), logical == 63 ? "Bbt0" : "1tbB");
      const auto image = bench.Image().begin() + (logical * g.pages_per_block + 1) * g.PageBytes();
      EXPECT_TRUE(std::equal(data->begin(), data->end(), image)) << "DUT" << d << " block " << phys;
    }
  });
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(MixedGeometry(), ExpectMixedLayout);
  for (SchemeRow& row : rows) row.setup.settings = MixedSettings();
  return rows;
}

const bool kRows = RegisterScheme(156, Rows());

}  // namespace
}  // namespace bbm_test
