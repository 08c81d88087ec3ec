// Bench rows of "Fenn MultiPartition" (93): boot code 0-15, tokens 16-31, OS image from
// 32, six reserve blocks in each of the first two; the image leaves room for six bad
// blocks in the OS partition.
#include <gtest/gtest.h>

#include "SchemeRows.h"
#include "mpf/PartitionTestSupport.h"

namespace bbm_test {
namespace {

// Data block i of each partition in the partition's i-th good block, or nowhere.
void ExpectFennLayout(SchemeBench& bench) {
  struct Part {
    uint32_t start, end, data_end;
  };
  const uint32_t image_blocks = ProgrammedBlocks(bench);
  ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
    for (const Part& p : {Part{0, 16, 10}, Part{16, 32, 26}, Part{32, 64, image_blocks}}) {
      uint32_t phys = p.start;
      for (uint32_t logical = p.start; logical < p.data_end; ++logical, ++phys) {
        while (bad.count(phys)) ++phys;
        if (phys >= p.end) break;
        expected.insert(phys);
        EXPECT_EQ(bench.ImageBlockIn(d, phys), logical) << "DUT" << d << " block " << phys;
      }
    }
  });
}

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows = SkipPatternRows(Geometry{}, ExpectFennLayout);
  for (SchemeRow& row : rows) {
    row.setup.settings = {{"FMP: BootCode Parition MaxBB", 6},
                          {"FMP: Tokens Parition MaxBB", 6},
                          {"FMP: Tokens Parition Physical Block starts", 16},
                          {"FMP: OS Image Parition Physical Block starts", 32}};
    row.setup.image_blocks = 58;
  }
  return rows;
}

const bool kRows = RegisterScheme(93, Rows());

}  // namespace
}  // namespace bbm_test
