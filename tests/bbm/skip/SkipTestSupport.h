// Small fixtures for the whole-device skip variants' tests: the geometries their
// schemes need and a bench brought up to the point where a scheme's answers count.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SchemeBench.h"

namespace bbm_test::skip {

// An 8-bit large-page chip: 1024 blocks of 64 pages of 2048 + 64 bytes, at most 20 bad.
Geometry LargePage8();
// The same on a 16-bit bus: 2048 + 64 words.
Geometry LargePage16();
// blocks blocks of one small page (4 + 1 words, x16), at most 40 bad: zone layouts
// without whole-device data.
Geometry Zoned(uint32_t blocks);
// geometry with pages_per_block pages of a few words: the page rules without data.
Geometry SmallPages(uint32_t blocks, uint32_t pages_per_block);

using Settings = std::map<std::string, uint32_t>;

// n blocks from first on.
std::vector<uint32_t> Consecutive(uint32_t first, uint32_t n);

// Scheme id on g, with bad blocks on DUT 1 only and one block of image data.
BenchSetup SetupFor(uint32_t id, const Geometry& g, const std::vector<uint32_t>& bad_on_dut1 = {},
                    const Settings& settings = {});

// A bench whose Initialize and PowerUp passed; null, with a test failure, otherwise.
std::unique_ptr<SchemeBench> PoweredUp(const BenchSetup& setup);

// The scheme's two-argument translation, run as a host operation.
struct Translation {
  std::array<uint32_t, 4> phys{};
  std::optional<sim::AbortRecord> abort;
};
Translation Translate(SchemeBench& bench, uint32_t logical);

// The codes of a mark table before its terminator (empty for none).
std::vector<uint16_t> TableCodes(const uint16_t* table);

// Trace lines since the last clear that start with prefix.
std::vector<std::string> TraceLinesStartingWith(const std::string& prefix);

// Test names from a case's name or scheme id.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
struct SchemeIdName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return "id" + std::to_string(info.param.id);
  }
};

}  // namespace bbm_test::skip
