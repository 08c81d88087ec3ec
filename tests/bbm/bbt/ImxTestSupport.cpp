#include "ImxTestSupport.h"

#include <set>

#include "ByteOrder.h"

namespace bbm_test {

Geometry Imx2K(uint32_t pages_per_block) {
  Geometry g;
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = pages_per_block;
  g.max_bad_blocks = 6;
  g.main_words = 2048;
  g.spare_words = 64;
  g.bus_width = 8;
  return g;
}

Geometry Imx4K(uint32_t pages_per_block) {
  Geometry g = Imx2K(pages_per_block);
  g.main_words = 4096;
  g.spare_words = 224;
  return g;
}

std::vector<uint8_t> DescriptorImage(const Geometry& g, const std::vector<uint32_t>& blocks, uint32_t sector_spare,
                                     const DescriptorFields& fields) {
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * g.dev_blocks);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 9) * 13 + (i >> 17));
  const auto at = [sector_spare](uint32_t offset) { return offset < 512 ? offset : offset + sector_spare; };
  for (uint32_t block : blocks) {
    uint8_t* page = image.data() + std::size_t{block} * g.BlockBytes();
    if (fields.signature) StoreLE32(page, 0x400DB1B1);
    StoreLE32(page + 52, fields.block);
    for (uint32_t n = 0; n < 16; ++n) {
      StoreLE32(page + at(96 + 48 * n + 4), fields.words[n]);
      StoreLE32(page + at(96 + 48 * n + 8), fields.blocks[n]);
    }
  }
  return image;
}

uint32_t Le32(const uint8_t* page, uint32_t offset) { return LoadLE32(page + offset); }

std::array<uint32_t, 4> Translate(SchemeBench& bench, uint32_t logical) {
  std::array<uint32_t, 4> phys{};
  bench.Scheme()->BlockNumTranslate(logical, phys.data());
  return phys;
}

std::optional<uint32_t> TopGood(const SchemeBench& bench, uint32_t dut, uint32_t i) {
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  for (uint32_t block = bench.Setup().geometry.dev_blocks; block-- > 0;)
    if (!bad.count(block) && i-- == 0) return block;
  return std::nullopt;
}

}  // namespace bbm_test
