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

// One DUT's reserved QiFFS region as the file system must find it: region blocks at the
// chip's end (the first at start), the map blocks its lowest good blocks, each bad block
// from the boot area's end to the region replaced by the next good block from the chip's
// end downward, the 24-bit slot of every region block, and where the boot blocks lie
// (the b-th good block from block 0).
struct QiffsRegionRef {
  uint32_t start = 0;
  std::vector<uint32_t> map_blocks;
  std::map<uint32_t, uint32_t> replacement;
  std::vector<uint32_t> slots;
  std::vector<uint32_t> boot;
};
QiffsRegionRef QiffsRegionOf(uint32_t dev_blocks, uint32_t region_blocks, uint32_t map_blocks,
                             const std::vector<uint32_t>& bad);
// Page p of map copy m as written, main then spare (page_bytes in all, the spare from
// main_bytes): magic, sequence p + m * pages, index p, 120 slots from 120 p, zeros, the
// checksum; the ADI code of the 512 bytes at spare bytes 8-10 and 00 at 14.
std::vector<uint8_t> QiffsMapPageRef(const QiffsRegionRef& ref, uint32_t copy, uint32_t page, uint32_t pages,
                                     uint32_t page_bytes, uint32_t main_bytes);

}  // namespace bbm_test
