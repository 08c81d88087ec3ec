/*
 * Produces the bytes that Program and Verify work with, either generated by PatternImage or read
 * whole from the file the job names. LoadImage picks between the two and turns an unusable file
 * into an exception that starts with the place the job named it.
 */
#include "Image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Devices.h"

namespace runner {
namespace {

// Advances the caller's state and returns a mixed 64-bit value, so successive calls on one state
// give a repeatable sequence.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::vector<uint8_t> PatternImage(const sim::nand::Geometry& g, uint32_t blocks, uint64_t seed) {
  const uint32_t bus_bytes = g.bus_width / 8;
  const uint32_t main_bytes = g.main_words * bus_bytes;
  const uint32_t page_bytes = PageBytes(g);
  // Filling with 0xFF first is what leaves skipped pages and the spare areas erased; the loops
  // below write main bytes only.
  std::vector<uint8_t> image(static_cast<std::size_t>(blocks) * BlockBytes(g), 0xFF);
  for (uint32_t b = 0; b < blocks; ++b) {
    for (uint32_t p = 0; p < g.pages_per_block; ++p) {
      // Each page starts from its own state, so its content does not depend on how many pages were
      // skipped before it.
      uint64_t state = seed ^ (uint64_t{b} << 32) ^ (uint64_t{p} << 16);
      // About one page in eight stays erased; page 0 never does, and it starts with the
      // block's number, so that no two blocks are equal.
      if (p != 0 && SplitMix(state) % 8 == 0) continue;
      uint8_t* page = image.data() + (static_cast<std::size_t>(b) * g.pages_per_block + p) * page_bytes;
      for (uint32_t i = 0; i < main_bytes; i += 8) {
        const uint64_t v = SplitMix(state);
        // The second condition keeps the last value inside the main area when its size is no
        // multiple of 8.
        for (uint32_t k = 0; k < 8 && i + k < main_bytes; ++k) page[i + k] = static_cast<uint8_t>(v >> (8 * k));
      }
      if (p == 0) {
        // High byte first: block 300 starts with 0x01, 0x2C.
        page[0] = static_cast<uint8_t>(b >> 8);
        page[1] = static_cast<uint8_t>(b);
      }
    }
  }
  return image;
}

std::vector<uint8_t> LoadImage(const ImageSpec& def, const sim::nand::Geometry& g) {
  if (def.pattern) return PatternImage(g, def.pattern_blocks, def.pattern_seed);
  std::ifstream in(def.file, std::ios::binary);
  if (!in) throw std::runtime_error(def.origin.where + ": image " + def.file.string() + " cannot be read");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(def.origin.where + ": image " + def.file.string() + " cannot be read");
  if (bytes.empty()) throw std::runtime_error(def.origin.where + ": image " + def.file.string() + " is empty");
  return bytes;
}

}  // namespace runner
