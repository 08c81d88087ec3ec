// The job's image: read from its file or generated from a pattern, and the image
// blocks the windows walk (the last block padded with 0xFF).
#pragma once

#include <cstdint>
#include <vector>

#include "Job.h"
#include "nand/NandConfig.h"

namespace runner {

// Deterministic for (blocks, seed): every block differs from the others, some pages
// are all 0xFF, spare areas are all 0xFF (no page looks like a factory mark).
std::vector<uint8_t> PatternImage(const sim::nand::Geometry& g, uint32_t blocks, uint64_t seed);

// Throws std::runtime_error naming the file when it cannot be read.
std::vector<uint8_t> LoadImage(const ImageSpec& def, const sim::nand::Geometry& g);

// The image's blocks, the last padded with 0xFF to a whole block.
std::vector<uint8_t> PaddedBlocks(const std::vector<uint8_t>& image, uint32_t block_bytes);

}  // namespace runner
