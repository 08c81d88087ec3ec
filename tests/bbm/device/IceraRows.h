// Bench rows of the two ICERA schemes: the layout (header blocks in place, boot copies
// skipped from the header's end, partitions skipped from their starts) and every header and
// bitmap page on the chips, checked with the scheme's own code.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

// Whether a header or bitmap page (device order) carries its codes.
using IceraCodeCheck = std::function<bool(const std::vector<uint8_t>& page, uint32_t main_bytes)>;
// extra: checks of the scheme's own on a header page (device order) of a DUT.
std::vector<SchemeRow> IceraRows(const IceraCodeCheck& codes_ok,
                                 const std::function<void(SchemeBench&, uint32_t dut, const std::vector<uint8_t>&)>& extra);

// The header page of DUT d in header block h as on the chip, in device order.
std::vector<uint8_t> IceraDevicePage(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page);

}  // namespace bbm_test
