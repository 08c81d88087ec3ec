// Bench rows of "Generic MPF NFC BBT ECC": the layout of "MPF MECC", each chip's tables in
// the four-sector Reed-Solomon form.
#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};

std::vector<SchemeRow> Rows() {
  return MpfRows(Imx2K(4), kParts, TableArea::kLastPartitionTop, true, false, {}, [](SchemeBench& bench) {
    for (uint32_t logical : {62u, 63u})
      ExpectTableOnChip(bench, kParts, TableArea::kLastPartitionTop, logical, 512, logical == 63 ? 0x42 : 0x31,
                        [](uint32_t k) { return k + 16 * (k >> 9); });
  });
}

const bool kRows = RegisterScheme(220, Rows());

}  // namespace
}  // namespace bbm_test
