// A small IM file for scheme 232 on 2048 + 64-byte pages of four pages per block: two boot
// images, three code images (the CBR image, a mapped one, a plain one), one FS image of one
// region, an identity control-info table, and the header at offset 0 naming them.
#pragma once

#include <cstdint>
#include <vector>

#include "SchemeBench.h"

namespace bbm_test {

struct ImFile {
  static constexpr uint32_t kBlocks = 20;
  Geometry g;
  std::vector<uint8_t> image;
  uint32_t code1_flags = 0x01;  // IMG_MAPPED

  explicit ImFile(uint8_t bus_width = 8);
  // Rebuilds the image from the fields.
  void Build();
  BenchSetup Setup() const;

  uint32_t PageBytes() const { return g.PageBytes(); }
  uint32_t Offset(uint32_t block, uint32_t page, uint32_t byte = 0) const {
    return (block * g.pages_per_block + page) * PageBytes() + byte;
  }
  // An IM-file value (pairs exchanged on a 16-bit bus).
  void Put(uint32_t offset, uint32_t v);
  // The image page as the chip gets it when the scheme does not build it: sector units.
  std::vector<uint8_t> Interleaved(uint32_t block, uint32_t page) const;
};

}  // namespace bbm_test
