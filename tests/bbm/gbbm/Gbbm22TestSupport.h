// Settings of the GBBM 2.2 scheme tests.
#pragma once

#include <map>
#include <string>

#include "GbbmTestSupport.h"

namespace bbm_test {

// 64 blocks of 8 pages of 2048 + 64 bytes on an 8-bit bus.
Geometry Gbbm2K8();
// "NumOfPartEntry" n, partition i with ID 0x10 + i, attribute 0x20 + i, start 100 i,
// length 10 i; "EPIAID" 0x1234, "EPIASize" 0x40.
std::map<std::string, uint32_t> Gbbm22Settings(uint32_t partitions);
// "EPIAInf1" "first text", "EPIAInf2" "second".
std::map<std::string, std::string> Gbbm22Texts();
// The bench rows both schemes share: the pattern rows on 512-byte pages of an 8-bit bus,
// two of them on 512-byte pages of a 16-bit bus and on both 2048-byte geometries.
std::vector<SchemeRow> Gbbm22Rows();

}  // namespace bbm_test
