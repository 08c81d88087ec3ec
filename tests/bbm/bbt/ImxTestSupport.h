// Helpers of the i.MX scheme tests: their small geometries, images that carry a boot
// descriptor, and the questions the tests ask a scheme the way the engine asks them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"
#include "TablePageSupport.h"
#include "host/HostConfig.h"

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

// Where an i.MX map scheme puts logical block b on a DUT: its last top blocks on the
// DUT's top good blocks (the last on the last), the body below body_end on its b-th good
// block unless that is one of the top blocks, nothing elsewhere.
std::optional<uint32_t> ImxPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical, uint32_t top_blocks,
                                 uint32_t body_end);

// One way a scheme's Construct or Initialize refuses.
struct Refusal {
  const char* what;
  Geometry g;
  std::map<std::string, uint32_t> settings;
  std::function<void(sim::HostConfig&)> configure;
  const char* step;  // "Construct" or "Initialize"
  uint32_t code;
  const char* message;  // null: none
};
// Scheme id refuses each as it says and leaves no host memory after DeleteObj; then it
// builds and initialises as clean says and traces each of traces on the way and at its end.
void ExpectRefusals(uint32_t id, const std::vector<Refusal>& refusals, const Refusal& clean,
                    const std::vector<std::string>& traces);

// A geometry's 16-bit twin: the same bytes per page in half as many words.
Geometry Wide(Geometry g);
// Skip's pattern rows (SchemeRows.h) on g with check, and two of them (no bad blocks, and
// different ones per DUT) on Wide(g), named "x16_" and the pattern; each row then set up
// by prepare (its image, its settings).
std::vector<SchemeRow> ImxPatternRows(const Geometry& g, const std::function<void(SchemeBench&)>& check,
                                      const std::function<void(SchemeRow&)>& prepare);

// Two rows from base whose bad blocks push a selected body block of one chip onto a block
// of the scheme's own: with the host going on, line is posted once, physical block
// belongs to logical owner on that chip and layout holds; with the host stopping, the
// power-up is refused.
std::vector<SchemeRow> OverlapRows(const SchemeRow& base, const std::string& name,
                                   const std::array<std::vector<uint32_t>, 4>& bad, const std::string& line,
                                   uint32_t dut, uint32_t block, uint32_t owner,
                                   const std::function<void(SchemeBench&)>& layout);

}  // namespace bbm_test
