#include "TovikUbiSupport.h"

namespace bbm_test {

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> UbiImage(const Geometry& g, const std::vector<UbiPartition>& parts,
                              const std::set<uint32_t>& erased_blocks, uint32_t seq) {
  const uint32_t page = g.PageBytes(), block = page * g.pages_per_block;
  std::vector<uint8_t> image(std::size_t{block} * g.img_blocks);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 / page + i);
  for (uint32_t b : erased_blocks) std::fill(image.begin() + std::size_t{b} * block, image.begin() + std::size_t{b + 1} * block, 0xFF);
  uint8_t* head = image.data();
  PutLe32(head + 4, static_cast<uint32_t>(parts.size()));
  for (uint32_t i = 0; i < parts.size(); ++i) {
    uint8_t* r = head + 512 + 16 * i;
    PutLe32(r, parts[i].lstart), PutLe32(r + 4, parts[i].lsize), PutLe32(r + 8, parts[i].pstart);
    PutLe32(r + 12, parts[i].psize);
    if (g.bus_width == 16)
      for (uint32_t k = 0; k < 16; k += 2) std::swap(r[k], r[k + 1]);
    head[752 + i] = parts[i].ubi ? 1 : 0;
    uint8_t* first = image.data() + std::size_t{parts[i].lstart + 1} * block + 24;
    for (uint32_t k = 0; k < 4; ++k) first[k] = static_cast<uint8_t>(seq >> (24 - 8 * k));
  }
  return image;
}

}  // namespace bbm_test
