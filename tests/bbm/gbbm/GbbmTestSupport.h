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
// Logical blocks below from are left out; control blocks are taken from translation
// base + k (the logical numbers of the control blocks when base is unset).
std::function<void(SchemeBench&)> GbbmLayoutCheck(const GbbmArea& area, uint32_t control_blocks, uint32_t from = 0,
                                                  std::optional<uint32_t> control_base = std::nullopt);

// The family's pattern rows on g (budget: rba_blocks less control_blocks), each checked
// with GbbmLayoutCheck, every row with settings.
std::vector<SchemeRow> GbbmPatternRows(const Geometry& g, const GbbmArea& area, uint32_t control_blocks,
                                       const std::map<std::string, uint32_t>& more = {},
                                       const std::function<void(SchemeBench&)>& check = {});

// Small helpers of the page tests.
std::vector<uint8_t> Ff(uint32_t n);
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b);
std::vector<uint8_t> Text(const char* s);
std::vector<uint8_t> Le32s(std::initializer_list<uint32_t> words);
// The page as programmed on a DUT's block (empty when never programmed).
std::vector<uint8_t> OnChip(SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page);

// The parities of 512 bytes bit by bit: lp[2k + v] over the bytes whose index bit k is
// v, cp[2j + v] over the bits whose bit-number bit j is v, total over all bits.
struct RefParities {
  uint32_t lp[18] = {};
  uint32_t cp[6] = {};
  uint32_t total = 0;
};
RefParities RefParitiesOf(const uint8_t* data);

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
