// The Carrowell2 bench: a device of 2048 small blocks, and a selection that leaves out the
// blocks the layout folds onto one physical block (the ends of the capped regions and the
// run of blocks that all land on one block), so that a whole-image run meets no block twice.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

// 2048 blocks of 2 pages of 512 + 16 bytes, 8-bit.
Geometry Carrowell2Geometry();
// Rows over the geometry: no bad blocks and bad blocks in the dynamic area, the fixed
// regions and a group, one DUT inactive. folded: the logical blocks to leave out;
// settings: the scheme's own.
std::vector<SchemeRow> Carrowell2Rows(const std::vector<std::pair<uint32_t, uint32_t>>& folded,
                                      const std::map<std::string, uint32_t>& settings,
                                      const std::function<void(SchemeBench&)>& check);
// The management page of DUT d as handed out for page 0 of logical block 0.
std::vector<uint8_t> ManagementPage(SchemeBench& bench, uint32_t dut);
// Checks the page's signature and both codes.
void ExpectManagementCodes(const std::vector<uint8_t>& page);

}  // namespace bbm_test
