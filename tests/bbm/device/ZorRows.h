// Bench rows of the two boot-area remap schemes: an image in the user part of the boot area,
// each bad block of it on the pool block of its rank from the top.
#pragma once

#include <cstdint>
#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

std::vector<SchemeRow> ZorRows();

}  // namespace bbm_test
