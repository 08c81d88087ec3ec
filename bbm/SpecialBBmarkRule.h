// The mark tables the partition schemes hand the engine: the rule that builds one from
// the geometry and the three mark settings, and the two fixed tables. Every entry goes
// through SpecialBBmarkTableSet, so a position at or past the terminator is refused,
// never written.
//
// Codes: 1 tests a 16-bit word, 3 and 5 one byte of a position, 0 nothing, 15 ends.
#pragma once

#include <cstdint>

#include "ProgAPI.h"
#include "SpecialBBmarkTable.h"

// The usual text for a bus word of neither 1 nor 2 bytes (some schemes spell it otherwise).
constexpr const char* kSpecialBBmarkWidthMessage = "device data width specified niether 16 nor 8!?";
// What the bounded setter says about a position at or past the terminator.
constexpr const char* kSpecialBBmarkOffsetMessage = "Bad Block Marker Offset exceeds mark table size.";

// What the rule needs. The setting values are inputs, so that a scheme with settings of
// other names, or with values of its own, builds the same table.
struct SpecialBBmarkRule {
  uint32_t entries = 0;     // N: terminator at N - 1; the scheme's choice
  uint32_t bus_bytes = 0;   // bytes per bus word: 1 or 2, anything else is refused
  uint32_t main_words = 0;  // main-area bus words of a page
  uint32_t valid = 0;       // "Special BB Mark Valid": nonzero marks entry `offset` too
  uint32_t offset = 0;      // "Bad Block Marker Offset": an entry index
  uint32_t masks = 0;       // "Bad Block Mark Masks", 16-bit bus with valid only: 1 code 3, 2 code 5
  // 8-bit bus: entry 5 in place of entry 0 on a 512-word page (not both).
  bool byte_mark_at_5_only = false;
  // The scheme's own text for a bus word of neither 1 nor 2 bytes.
  const char* width_message = kSpecialBBmarkWidthMessage;
};

// False when the extra mark would land on or past the terminator (valid set, offset
// >= entries - 1): a scheme that checks its settings early asks this first.
bool SpecialBBmarkRuleOffsetFits(const SpecialBBmarkRule& rule);

// Builds the table into `table` (which the caller owns from then on, also when this
// raises): N entries of host memory, 0 but the terminator, then the marks. A refused
// allocation leaves `table` null and is no error. A bus word of neither 1 nor 2 bytes
// raises ERR_RUNTIME with the rule's width message (the table stays); a mark at or past
// the terminator raises ERR_RUNTIME kSpecialBBmarkOffsetMessage. file names the caller.
void SpecialBBmarkRuleBuild(FlashProgAPI* api, SpecialBBmarkTable& table, const SpecialBBmarkRule& rule,
                            const char* file);

// A table of fixed positions per bus width, all with one code: 3 on an 8-bit bus, 1 on a
// 16-bit bus. No setting is read.
struct SpecialBBmarkFixedLayout {
  uint32_t entries;  // terminator at entries - 1
  uint32_t count;
  uint32_t positions[3];
};
struct SpecialBBmarkFixed {
  SpecialBBmarkFixedLayout byte_bus;  // 1 byte per bus word
  SpecialBBmarkFixedLayout word_bus;  // 2 bytes per bus word
};

// Entries 0 and 5 marked, 6 the terminator.
inline constexpr SpecialBBmarkFixed kSpecialBBmarkFixed7{{7, 2, {0, 5, 0}}, {7, 2, {0, 5, 0}}};
// 8-bit: entries 0, 52 and 53 marked, 54 the terminator; 16-bit: 0, 26 and 27, then 28.
inline constexpr SpecialBBmarkFixed kSpecialBBmarkFixed55{{55, 3, {0, 52, 53}}, {29, 3, {0, 26, 27}}};

// Builds a fixed table into `table`. A bus word of neither 1 nor 2 bytes raises
// ERR_RUNTIME width_message before anything is allocated; a refused allocation leaves
// `table` null.
void SpecialBBmarkFixedBuild(FlashProgAPI* api, SpecialBBmarkTable& table, const SpecialBBmarkFixed& fixed,
                             uint32_t bus_bytes, const char* width_message, const char* file);
