// Helpers of the i.MX scheme tests: their small geometries, images that carry a boot
// descriptor, and the questions the tests ask a scheme the way the engine asks them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {

// 64 blocks, at most 6 bad, pages of 2048 + 64 bytes on an 8-bit bus.
Geometry Imx2K(uint32_t pages_per_block);
// The same with pages of 4096 + 224 bytes.
Geometry Imx4K(uint32_t pages_per_block);

// The fields a test image's descriptor holds; the rest of its page is the pattern.
struct DescriptorFields {
  bool signature = true;
  uint32_t block = 0;                 // offset 52
  std::array<uint32_t, 16> words{};   // offset 96 + 48n + 4
  std::array<uint32_t, 16> blocks{};  // offset 96 + 48n + 8
};

// A patterned image of the whole device (every page different) with the descriptor in page
// 0 of each of the blocks, sectors of sector_spare spare bytes.
std::vector<uint8_t> DescriptorImage(const Geometry& g, const std::vector<uint32_t>& blocks, uint32_t sector_spare,
                                     const DescriptorFields& fields);

// A little-endian u32 of a page at a byte offset.
uint32_t Le32(const uint8_t* page, uint32_t offset);
// The translation of one logical block on the four DUTs.
std::array<uint32_t, 4> Translate(SchemeBench& bench, uint32_t logical);
// The i-th good block of a DUT from the device end (0: the last), as the bench set it up.
std::optional<uint32_t> TopGood(const SchemeBench& bench, uint32_t dut, uint32_t i);

}  // namespace bbm_test
