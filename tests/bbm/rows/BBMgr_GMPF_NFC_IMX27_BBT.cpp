// Bench rows of "Generic MPF IMX27 BBT": partitions skipping their bad blocks below the
// last four blocks, where each chip's table pair lies on the last two good ones.
#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 59, 8}};

std::vector<SchemeRow> Rows() {
  return MpfRows(Imx2K(4), kParts, TableArea::kLastFourBlocks, true, true, {}, [](SchemeBench& bench) {
    for (uint32_t logical : {62u, 63u})
      ExpectTableOnChip(bench, kParts, TableArea::kLastFourBlocks, logical, 512, logical == 63 ? 0x42 : 0x31,
                        [](uint32_t k) { return k; });
  });
}

const bool kRows = RegisterScheme(270, Rows());

}  // namespace
}  // namespace bbm_test
