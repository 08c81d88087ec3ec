// A scheme's mark table for the engine: one u16 code per spare unit (a byte on an 8-bit
// bus, a 16-bit word on a 16-bit bus) counted from the first spare byte, ended before the
// first entry of code 15. The engine gives codes 0 to 6 their meaning; 0 tests nothing.
// Every scheme builds its table with these three calls, so that none can write past the
// terminator or lose the table's memory.
#pragma once

#include <cstdint>

#include "ProgAPI.h"

using SpecialBBmarkTable = uint16_t*;

constexpr uint16_t kSpecialBBmarkEnd = 15;

// entries codes of host memory (FlashProgAPI::MemAlloc): 0 to entries - 2 are 0, the last
// is the terminator. Null when the host refuses or entries is 0: the scheme then has no
// table and the engine keeps its own test.
SpecialBBmarkTable SpecialBBmarkTableBuild(FlashProgAPI* api, uint32_t entries);

// Sets entry index to code. An index at or past the terminator raises ERR_RUNTIME with
// the caller's line, file and message and changes nothing; a null table is left alone.
void SpecialBBmarkTableSet(FlashProgAPI* api, SpecialBBmarkTable table, uint32_t index, uint16_t code,
                           uint16_t line, const char* file, const char* message);

// Entries before the terminator.
uint32_t SpecialBBmarkTableLength(const uint16_t* table);

// Returns the table to the host and nulls the pointer; nothing for null.
void SpecialBBmarkTableFree(FlashProgAPI* api, SpecialBBmarkTable& table);
