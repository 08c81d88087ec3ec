// Helpers of the device-layout scheme tests: small geometries with 528-byte or 2112-byte
// pages, the skip placement computed from the bench's own bad blocks, and page reads in the
// form the engine hands to a table-style scan.
#pragma once

#include <array>
#include <map>
#include <string>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"
#include "host/HostConfig.h"

namespace bbm_test {

// blocks blocks of pages pages of 512 + 16 bytes (on a 16-bit bus 256 + 8 words), at most
// max_bad bad.
Geometry Page528(uint8_t bus_width, uint32_t blocks = 64, uint32_t pages = 4, uint32_t max_bad = 6);
// The same with pages of 2048 + 64 bytes.
Geometry Page2112(uint8_t bus_width, uint32_t blocks = 64, uint32_t pages = 4, uint32_t max_bad = 6);

// The (logical - low)-th good block of the DUT counted from low, as the bench set up its
// bad blocks; none past the device.
std::optional<uint32_t> GoodFrom(const SchemeBench& bench, uint32_t dut, uint32_t low, uint32_t logical);
bool IsBad(const SchemeBench& bench, uint32_t dut, uint32_t block);

// A page of a DUT's chip as the engine reads it for a table scan: one 16-bit unit per bus
// word (on an 8-bit bus the byte in the unit's second byte); erased when never written.
std::vector<uint16_t> ReadForScan(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page);

// The bench of scheme id on g with the bad blocks and settings given.
BenchSetup DeviceSetup(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                       std::map<std::string, uint32_t> settings = {});
// A row on g with the bad blocks, active DUTs and check given.
SchemeRow DeviceRow(std::string name, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad, uint8_t active,
                    std::function<void(SchemeBench&)> check);

// A host configuration with these settings and nothing else.
sim::HostConfig WithSettings(std::map<std::string, uint32_t> values);

// Little- and big-endian fields of a page.
uint32_t Le16(const uint8_t* p, uint32_t offset);
uint32_t Be32(const uint8_t* p, uint32_t offset);
uint32_t Be16(const uint8_t* p, uint32_t offset);
// A page's bytes with every 16-bit pair exchanged (the device's order on a 16-bit bus).
std::vector<uint8_t> PairSwapped(const uint8_t* page, uint32_t bytes);

}  // namespace bbm_test
