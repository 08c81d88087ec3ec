// Helpers of the PocketMory scheme tests: a 2048 + 64-byte geometry with 128 pages (the
// status page is page 126), a small bank layout and its settings, the placement of that
// layout worked out from the bench's bad blocks, and the sector code computed bit by bit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"
#include "schemes/gbbm/BBMgr_SAM_PocketMory.h"

namespace bbm_test {

// 8-bit, 2048 + 64 bytes, 128 pages, at most 6 bad.
Geometry Pm2K(uint32_t blocks = 32);

// Starts, Ends, Lengths of areas 1..7 (index 0..6) and the first area's option.
struct PmLayout {
  std::array<uint32_t, 7> start{};
  std::array<uint32_t, 7> end{};
  std::array<uint32_t, 7> length{};
  uint32_t option1 = 0;
};
// A bank of 32 blocks: area 1 1..3, TOC 4 (slack 5), pairs 6..9, area 4 10..13 (pads
// 14, 15), context candidates 16..19, reserved 20..25, area 7 26..29 (pads 30, 31).
PmLayout PmSmall(uint32_t option1 = 0);
std::map<std::string, uint32_t> PmSettings(const PmLayout& layout);
// The bench on g with the layout and bad blocks; the image fills the device.
BenchSetup PmSetup(const Geometry& g, const PmLayout& layout, std::array<std::vector<uint32_t>, 4> bad = {},
                   sim::ReportPolicy policy = sim::ReportPolicy::kGoOn);
BBMgr_SAMSUNG_Pocketmory& Pm(SchemeBench& bench);

// Where PmSmall puts a programmed logical block on a DUT (banks of 32 blocks); none when
// the DUT cannot take it.
std::optional<uint32_t> PmPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical);
// The status and context pages of PmSmall's banks.
bool PmOwnPage(uint32_t logical, uint32_t page);

// The code of n bytes: the remainder of x^53 · m(x) by the generator, one bit at a time.
std::vector<uint8_t> PmCode(const uint8_t* data, uint32_t n);

}  // namespace bbm_test
