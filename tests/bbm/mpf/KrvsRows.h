// Settings and bench rows of "Skip MPF KRVS".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SchemeRows.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {

// The 48 QMP settings of the partitions given (the others unused) and the 16 Attributes.
std::map<std::string, uint32_t> KrvsSettings(const std::vector<Partition>& used);

// An 8-bit device of 2048 + 64-byte pages: the page the list and status pages are for.
Geometry KrvsGeometry();

std::vector<SchemeRow> KrvsRows();

}  // namespace bbm_test
