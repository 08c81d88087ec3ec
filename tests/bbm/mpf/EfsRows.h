// Bench rows shared by the EFS schemes, and the layout they check.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

struct EfsSettings {
  uint32_t dev_start;
  uint32_t img_start;
  uint32_t boot_size;
};

std::map<std::string, uint32_t> EfsSettingValues(const EfsSettings& s);

// On each active DUT: boot/code block i in the i-th good block from block 0 (below the
// device EFS start; none when there is no such block), EFS block j in the j-th good
// block from the device EFS start, and nothing else written.
std::function<void(SchemeBench&)> ExpectEfsLayout(EfsSettings s);

// The rows of an EFS scheme: the standard patterns, a boot/code partition its bad
// blocks leave short (host goes on, host stops), an EFS area past the device end.
std::vector<SchemeRow> EfsRows(uint32_t id);

}  // namespace bbm_test
