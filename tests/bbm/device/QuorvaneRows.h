// Bench rows of the two bad-block list layouts: Skip's patterns with the image one block
// higher and the list block on the first good block.
#pragma once

#include <vector>

#include "SchemeRows.h"

namespace bbm_test {

std::vector<SchemeRow> QuorvaneRows();

}  // namespace bbm_test
