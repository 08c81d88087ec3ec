// Bench rows of "Generic MPF NFC_IMX_ECC & BBT": two ordinary partitions, the last one a
// table area whose top good block takes the device's last logical block, which carries
// each chip's table on the image's template page.
#include <cstring>

#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

// The last partition's data reach the device end: the table block must be selected.
const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 63, 20}};

std::vector<SchemeRow> Rows() {
  const Geometry g = Imx2K(4);
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * g.dev_blocks);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 11) * 13);
  std::memcpy(image.data() + std::size_t{g.BlockBytes()} * 63, "Bbt0\x01\xFF", 6);
  std::vector<SchemeRow> rows =
      MpfRows(g, kParts, TableArea::kLastPartitionTop, true, false, {}, [](SchemeBench& bench) {
        ExpectTableOnChip(bench, kParts, TableArea::kLastPartitionTop, 63, 512, 0x42, [](uint32_t k) { return k; });
      });
  for (SchemeRow& row : rows) row.setup.image = image;
  return rows;
}

const bool kRows = RegisterScheme(173, Rows());

}  // namespace
}  // namespace bbm_test
