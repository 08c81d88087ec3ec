// Geometry, settings and bench rows of the pair-skipping table scheme.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

// An 8-bit device of 4096 + 128-byte pages, the page the table layout is made for.
Geometry TablePageGeometry(uint32_t blocks, uint32_t pages_per_block);

struct SpwtAreas {
  uint32_t table_start;   // T
  uint32_t table_blocks;  // the table partition's length
  uint32_t data_start;    // D
  uint32_t free_blocks;   // F
};

std::map<std::string, uint32_t> SpwtSettings(const SpwtAreas& a);

std::vector<SchemeRow> SpwtRows();

}  // namespace bbm_test
