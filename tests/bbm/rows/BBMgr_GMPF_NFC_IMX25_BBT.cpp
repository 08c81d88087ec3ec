// Bench rows of "Generic MPF NFC IMX25 BBT": two ordinary partitions, the last one a table
// area whose last four logical blocks take each chip's last good blocks, the last two
// carrying its tables in page 0 and erased pages after it.
#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};

std::vector<SchemeRow> Rows() {
  return MpfRows(Imx2K(4), kParts, TableArea::kLastPartitionFour, true, true, {}, [](SchemeBench& bench) {
    for (uint32_t logical : {62u, 63u})
      ExpectTableOnChip(bench, kParts, TableArea::kLastPartitionFour, logical, 512, logical == 63 ? 0x42 : 0x31,
                        [](uint32_t k) { return k < 512 ? k : k + 16; });
  });
}

const bool kRows = RegisterScheme(252, Rows());

}  // namespace
}  // namespace bbm_test
