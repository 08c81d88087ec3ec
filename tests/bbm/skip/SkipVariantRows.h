// Pieces of the skip variants' bench rows (tests/bbm/rows/): small geometries, a row in
// one call, and the rows of a scheme whose bench-visible layout is Skip's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SchemeRows.h"
#include "skip/SkipTestSupport.h"

namespace bbm_test::skip {

// The bench's default device with other pages, bus or spare area.
Geometry Small(uint32_t pages_per_block = 4, uint8_t bus_width = 16, uint32_t spare_words = 4);
// The large-page schemes on a small device: 64 spare words on an 8-bit bus.
Geometry SmallLargePage();

SchemeRow Row(std::string name, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
              std::function<void(SchemeBench&)> check = {});
// The row with the host answering stop: the power-up is refused.
SchemeRow HostStops(SchemeRow row);
// The row ends with the abort's code at step.
SchemeRow Aborts(SchemeRow row, const std::string& step, uint32_t code);
std::vector<SchemeRow> WithSettings(std::vector<SchemeRow> rows, const Settings& settings);

// True when an active DUT has a bad block in [first, first + blocks).
bool ActiveBadIn(const BenchSetup& setup, uint32_t first, uint32_t blocks);

// Skip's rows on g, with blocks 0 and 1 bad and the last block bad besides.
std::vector<SchemeRow> PlainRows(const Geometry& g = Small(), const Settings& settings = {});

}  // namespace bbm_test::skip
