// Settings and bench rows of the skip-with-partition schemes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SchemeRows.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {

// "SMP Partition Number" and each partition's Start, End and Length, given in blocks
// (Start, End, Length) and written as page addresses of the geometry: Start and End the
// first page of their block, Length the data's pages.
std::map<std::string, uint32_t> SmpSettings(const Geometry& g, const std::vector<Partition>& parts);

// The standard patterns on the bench's geometry over three partitions (0-19, 24-43,
// 44-63, 12 data blocks each), every passing row checking each partition's skip; with
// boot, partition 1 is a boot area of blocks 0-11 whose blocks but the last carry image
// block 0.
std::vector<SchemeRow> SmpRows(bool boot);

}  // namespace bbm_test
