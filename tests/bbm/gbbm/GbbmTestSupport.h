// Helpers of the reserved-block-area scheme tests: their small geometries and settings,
// a bench powered up on them, the layout check of their bench rows, and reference
// computations of the sector codes written from their definitions bit by bit.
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
#include "schemes/gbbm/GbbmFamily.h"

namespace bbm_test {

// 64 blocks of 8 pages of 512 + 16 bytes on an 8-bit bus.
Geometry GbbmSmall();
// 64 blocks of 8 pages of 1024 + 32 words on a 16-bit bus (2048-byte main area).
Geometry Gbbm2K16();
// The same blocks with 512 + 16 words on a 16-bit bus.
Geometry Gbbm512x16();

// The reserved-area settings; the budget of the geometry is rba_blocks less the control blocks.
struct GbbmArea {
  uint32_t uba = 2;
  uint32_t rba_start = 48;
  uint32_t rba_blocks = 16;
  uint32_t unlocked = 20;
};
std::map<std::string, uint32_t> GbbmSettings(const GbbmArea& area);

// A bench of scheme id on g with the area's settings (and more), initialised and powered up.
BenchSetup GbbmSetup(uint32_t id, const Geometry& g, const GbbmArea& area, std::array<std::vector<uint32_t>, 4> bad = {},
                     const std::map<std::string, uint32_t>& more = {});

BBMgr_GbbmFamily& Gbbm(SchemeBench& bench);
// Where an image block goes before replacement: UBA start + b.
uint32_t GbbmHome(const GbbmArea& area, uint32_t logical);

// The bench-row check of the family: on every active DUT each of the first image_blocks
// logical blocks lies, unchanged in every page, at its home block when that is good,
// otherwise in a good block of the RBA that nothing else takes; the control blocks are
// good RBA blocks (or the device's last good blocks) distinct from every replacement.
std::function<void(SchemeBench&)> GbbmLayoutCheck(const GbbmArea& area, uint32_t control_blocks);

// The family's pattern rows on g (budget: rba_blocks less control_blocks), each checked
// with GbbmLayoutCheck, every row with settings.
std::vector<SchemeRow> GbbmPatternRows(const Geometry& g, const GbbmArea& area, uint32_t control_blocks,
                                       const std::map<std::string, uint32_t>& more = {});

// SmartMediaECC of 512 bytes from its definition: LP00..LP17 and CP0..CP5 bit by bit,
// packed as EccGen3 packs them.
std::array<uint8_t, 3> RefSmartMedia(const uint8_t* data, bool complemented);

// One reserved-area refusal: settings, geometry and the expected abort of Initialize.
struct GbbmRefusal {
  const char* what;
  GbbmArea area;
  std::map<std::string, uint32_t> drop_or_set;  // value kDrop removes the setting
  uint32_t code;
  const char* message;
  uint32_t img_blocks = 0;  // 0: the geometry's
};
constexpr uint32_t kDrop = 0xFFFFFFFFu;
// Each refusal's Initialize aborts with its code and message, and the scheme leaves no
// host memory behind.
void ExpectGbbmRefusals(uint32_t id, const Geometry& g, const std::vector<GbbmRefusal>& refusals,
                        const std::map<std::string, uint32_t>& more = {});
// The area refusals every scheme with a UBA shares.
std::vector<GbbmRefusal> GbbmAreaRefusals();

}  // namespace bbm_test
