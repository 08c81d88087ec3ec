// The job's image: read from its file or generated from a pattern.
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

}  // namespace runner
