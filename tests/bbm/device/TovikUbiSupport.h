// Images for the UBI partition scheme: a partition table in block 0, patterned data blocks,
// and erased blocks where the test wants them.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "SchemeBench.h"

namespace bbm_test {

struct UbiPartition {
  uint32_t lstart, lsize, pstart, psize;
  bool ubi;
};

// An image of g's image blocks: every page patterned but the erased blocks; block 0 page 0
// the partition table (count at 4, records at 512, kinds at 752; on a 16-bit bus the record
// bytes pair-swapped as the scheme reads them); seq at byte 24 of each partition's first
// data page.
std::vector<uint8_t> UbiImage(const Geometry& g, const std::vector<UbiPartition>& parts,
                              const std::set<uint32_t>& erased_blocks, uint32_t seq = 0x12345678);

}  // namespace bbm_test
