// Helpers of the i.MX table-family tests: the partition settings, where a scheme of the
// family puts each logical block, and the bench rows built on that.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"
#include "TablePageSupport.h"
#include "mpf/QmpScheme.h"

namespace bbm_test {

// How the scheme under test places its table area.
enum class TableArea : uint8_t {
  kNone,              // every partition ordinary
  kLastPartitionTop,  // logical n - 1 on the last partition's top good block
  kLastPartitionFour, // logical n - 1 .. n - 4 on the device's last good blocks
  kLastFourBlocks,    // logical n - 1 and n - 2 on the last four blocks' good ones
};

// Where logical block b lies on DUT d: data block i of an ordinary partition on its i-th
// good block (nowhere past its end); in a table area, the placed table blocks where the
// area puts them, every other block of the area on itself unless bad or taken.
std::optional<uint32_t> MpfPlace(const SchemeBench& bench, const std::vector<Partition>& parts, TableArea area,
                                 uint32_t dut, uint32_t logical);

// The standard patterns on g over parts, the layout checked (the scheme's own pages left
// out: page 0 of n - 1 and n - 2 when tables, own_other_pages: all their pages), with
// more checks after; patterns whose bad blocks the scheme writes tables into have the
// bad-block writes waived (table_in_bad).
std::vector<SchemeRow> MpfRows(const Geometry& g, const std::vector<Partition>& parts, TableArea area, bool tables,
                               bool own_other_pages, const std::map<std::string, uint32_t>& extra = {},
                               const std::function<void(SchemeBench&)>& more = {});

// Each active DUT's table page at the block logical lies on: the signature at sig_at
// (its first byte only, sig), and a 00 pair for every listed bad block at the map place.
void ExpectTableOnChip(SchemeBench& bench, const std::vector<Partition>& parts, TableArea area, uint32_t logical,
                       uint32_t sig_at, uint8_t sig, const std::function<uint32_t(uint32_t)>& map_place);

}  // namespace bbm_test
