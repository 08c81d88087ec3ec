#include "ImFile.h"

#include <cstring>

namespace bbm_test {

ImFile::ImFile(uint8_t bus_width) {
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = 4;
  g.max_bad_blocks = 6;
  g.bus_width = bus_width;
  g.main_words = bus_width == 8 ? 2048 : 1024;
  g.spare_words = bus_width == 8 ? 64 : 32;
  Build();
}

void ImFile::Put(uint32_t offset, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) image.at(offset + (g.bus_width == 16 ? i ^ 1u : i)) = static_cast<uint8_t>(v >> 8 * i);
}

void ImFile::Build() {
  image.assign(size_t{kBlocks} * g.BlockBytes(), 0);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i / PageBytes()) * 13 + i * 5 + 3);
  const uint32_t tables = Offset(0, 1);
  // Header: 2048-byte pages, 8 KB blocks, bus width, FDM 5.0 / ECC 3, IMEX 1, the tables.
  const uint32_t header[12] = {2048u | 8u << 16, 0, g.bus_width, 0x500u | 3u << 16, 1, 0, 0, 0,
                               tables, tables + 64, tables + 256, 2u | 4u << 16};
  for (uint32_t i = 0; i < 12; ++i) Put(4 * i, header[i]);
  const uint32_t boot[2][4] = {{1, 2, 0, 0}, {3, 1, 0, 0}};
  const uint32_t images[4][4] = {{4, 4, 0, 0}, {8, 3, code1_flags, 0}, {11, 2, 0, 0}, {16, 4, 0x04, 0}};
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t w = 0; w < 4; ++w) Put(tables + 16 * i + 4 * w, boot[i][w]);
  for (uint32_t i = 0; i < 4; ++i)
    for (uint32_t w = 0; w < 4; ++w) Put(tables + 64 + 16 * i + 4 * w, images[i][w]);
  Put(tables + 256, 64);
  for (uint32_t i = 0; i < 64; ++i) Put(tables + 260 + 4 * i, i);
  Put(Offset(4, 0, 20), 1);  // one normal CBR block: the CBR image programs two
  // The FS region at block 16: data from block 17 (two blocks), one spare entry block.
  const uint32_t region[12] = {1, 2, 12, 1, 0, 8, 0, 2 * 4 * 2048, 0, 0, 0, 0};
  for (uint32_t i = 0; i < 12; ++i) Put(Offset(16, 0, 4 * i), region[i]);
  const uint32_t map[12] = {30u << 8 | 1, 31u << 8, 32u << 8, 33u << 8, 34u << 8, 35u << 8,
                            36u << 8,     37u << 8, 38u << 8 | 1, 39u << 8 | 1, 40u << 8, 41u << 8};
  for (uint32_t k = 0; k < 12; ++k) Put(Offset(16, 0, 48 + 4 * k), map[k]);
}

BenchSetup ImFile::Setup() const {
  BenchSetup s;
  s.scheme_id = 232;
  s.geometry = g;
  s.image = image;
  return s;
}

std::vector<uint8_t> ImFile::Interleaved(uint32_t block, uint32_t page) const {
  const uint8_t* in = image.data() + Offset(block, page);
  const uint32_t m = g.bus_width / 8 * g.main_words;
  std::vector<uint8_t> out(PageBytes());
  for (uint32_t i = 0; i < PageBytes() / 528; ++i) {
    std::memcpy(out.data() + 528 * i, in + 512 * i, 512);
    std::memcpy(out.data() + 528 * i + 512, in + m + 16 * i, 16);
  }
  return out;
}

}  // namespace bbm_test
