// Bench rows shared by the QMP v2.1 schemes, their settings and the layout they check.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SchemeRows.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {

// "QMP Max Partitions" (the partitions given), "QMP Data Offset" (offset_blocks whole
// blocks of the geometry, in words) and partition i's settings numbered from 0.
std::map<std::string, uint32_t> QmpV21Settings(const Geometry& g, const std::vector<Partition>& partitions,
                                               uint32_t offset_blocks);

// On each active DUT: data block i of each used partition (image block Start + offset
// blocks + i) in the block the scheme's walk gives it within Start .. End, or nowhere,
// and nothing else written. plain_first: scheme 182's walks.
std::function<void(SchemeBench&)> ExpectQmpV21Layout(std::vector<Partition> partitions, uint32_t offset_blocks,
                                                     bool plain_first);

// The rows of a v2.1 scheme: the standard patterns with a data offset, a partition its
// bad blocks leave short (host goes on, host stops).
std::vector<SchemeRow> QmpV21Rows(bool plain_first);

}  // namespace bbm_test
