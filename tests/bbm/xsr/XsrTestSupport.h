// Settings and references of the XSR partition-table scheme tests.
#pragma once

#include <array>
#include <map>
#include <string>

#include "gbbm/GbbmTestSupport.h"

namespace bbm_test {

// Partitions 1 to n: ID 0x10 + i, attribute 0x20 + i, start 100 (i - 1), length 10 i,
// and "Partition Table Format start size" unit.
std::map<std::string, uint32_t> XsrPartitions(uint32_t n, uint32_t unit = 0);

// The XSR code, the ADI code and the 16-bit code from their definitions, bit by bit.
std::array<uint8_t, 4> RefXsrCode4(const uint8_t* sector);
std::array<uint8_t, 3> RefAdiCode3(const uint8_t* sector);
std::array<uint8_t, 3> RefGenM16(const uint8_t* sector);

// The pattern rows of an XSR scheme with a UBA on 512-byte pages of an 8-bit bus, two of
// them on 512-byte pages of a 16-bit bus and on 2048-byte pages of a 16-bit bus.
std::vector<SchemeRow> XsrRows(uint32_t control_blocks);

}  // namespace bbm_test
