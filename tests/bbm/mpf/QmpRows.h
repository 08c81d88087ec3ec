// Bench rows and the layout oracle of the partition schemes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QmpScheme.h"
#include "SchemeRows.h"

namespace bbm_test {

// 64 blocks of 4 pages with 512 main bytes: a page size every scheme of the family but
// the boot-page one takes.
Geometry QmpGeometry();

// What a partition scheme's chips must hold.
struct QmpLayout {
  std::vector<Partition> partitions;  // unused ones (Start all ones) are passed by
  // The physical block of a partition's block number; empty: the number itself.
  std::function<uint32_t(uint32_t)> physical;
  // Logical blocks whose page 0 the scheme writes its own way: only where they lie is
  // checked, not what they hold.
  std::set<uint32_t> own_page0;
};

// On each active DUT, data block i of a partition lies in the partition's i-th good
// block; a data block without one lies nowhere; no other block is written.
std::function<void(SchemeBench&)> ExpectQmpLayout(QmpLayout layout);

using QmpSettingsOf = std::function<std::map<std::string, uint32_t>(const std::vector<Partition>&)>;

// The rows of a scheme with the QMP layout on a geometry of 64 blocks: the standard
// patterns over three partitions with reserves of 8, a partition two bad blocks short
// on DUT 1 with the host going on or stopping, and adjacent full partitions.
std::vector<SchemeRow> QmpRows(const Geometry& g = QmpGeometry(), const QmpSettingsOf& settings = {},
                               const std::set<uint32_t>& own_page0 = {});

}  // namespace bbm_test
