// Helpers of the Monahans family's tests: the small large-page geometry, the pool's
// replacements worked out from their definition, and the relocation table as bytes.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"
#include "TablePageSupport.h"

namespace bbm_test::monahans {

// 64 blocks of `pages` pages of 2048 + 64 bytes on an 8-bit bus, at most 6 bad.
Geometry Mon2K(uint32_t pages = 32);

// The replacement of each of a DUT's bad blocks (ascending, at most `listed` of them):
// the lowest takes the highest unlisted block below end, the next the next one down.
// Upward from start instead when down is false.
std::map<uint32_t, uint32_t> PoolReplacements(std::vector<uint32_t> bad, uint32_t listed, int64_t end, bool down = true,
                                              int64_t start = 0);

// The table of a DUT as its page starts: "NR", the count, {bad, replacement or FFFF}, all
// 16-bit little-endian (x8) or high byte first (x16), then FF up to byte 3 + 4R.
std::vector<uint8_t> RelocTableBytes(const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t reserved,
                                     bool wide);

// A bench over the first image block of a relocation scheme, initialised and powered up.
BenchSetup RelocSetup(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                      std::map<std::string, uint32_t> settings);

// The rows of a scheme of scheme 108's layout on Imx2K(8) with a pool of 16: RelocRows, and
// two of them again with the scheme's code switched on by code_settings, named "ecc_".
std::vector<SchemeRow> MonahansFamilyRows(const std::map<std::string, uint32_t>& code_settings);

// The abort PageDataGet raises for a page (over the bench's whole image), if any.
std::optional<sim::AbortRecord> PageAbort(SchemeBench& bench, uint32_t block, uint32_t page);

// Rows of the standard patterns for a relocation scheme with its settings: its layout
// (every image block on its own block, each listed bad one on its replacement) and each
// chip's table at the start of block 0's last page; down/start as PoolReplacements, with
// end the setting given (the device end when 0).
std::vector<SchemeRow> RelocRows(const Geometry& g, const std::map<std::string, uint32_t>& settings, uint32_t reserved,
                                 uint32_t end = 0, bool down = true, uint32_t start = 0);

// 256 blocks of 8 pages of 512 + 16 bytes on an 8-bit bus, at most 4 bad in the patterns.
Geometry Ffx512();

// Rows of the standard patterns for the FlashFX 3.0 map layout on Ffx512: the user area
// 1:1, each listed bad block on a free reserved block from the top down, the two map
// pages on the highest pair of good neighbouring reserved blocks.
// searches_for_the_pair: scheme 76's map rule, with the rows of a chip whose bad blocks the
// reserved area cannot hold; otherwise the sequential rule's patterns, one bad block fewer.
std::vector<SchemeRow> FfxMapRows(bool searches_for_the_pair = true);

// Rows of the standard patterns for a FlashFX 3.3-style header scheme: reserved area
// D x factor / 1024, the header on logical I - from_end, received by the upper header
// block (receiver_on_top) or the lower; the header's signature on each chip. prepare
// adjusts each row (its settings).
std::vector<SchemeRow> HeaderRows(uint32_t id, uint32_t factor, uint32_t from_end, bool receiver_on_top,
                                  const std::function<void(SchemeRow&)>& prepare = {});

}  // namespace bbm_test::monahans
