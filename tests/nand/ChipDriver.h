// Drives one chip model pin by pin from a short script, so that a test case reads as
// the bus cycles it sends. Tokens, separated by blanks:
//   C90      command cycle (CLE)          A00      address cycle (ALE)
//   @b.p.c   the style's full address of column c, block b, page p (row = b * ppb + p)
//   #b       the style's row-only address of block b
//   D12AB    data write of 0x12AB          D12AB*n  n of them
//   R        data read, kept               R*n      n reads, kept
//   W        clock forward until the chip is ready (at most 1 s)
//   Tn       clock forward n ns
//   H        CE# high on every die         L / Ln   CE# low on die 0 / die n
//   WPL WPH  WP# low / high                OFF ON   power
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "clock/Clock.h"
#include "nand/NandChip.h"

namespace nand_test {

using sim::nand::Chip;
using sim::nand::ChipConfig;
using sim::nand::CommandKind;
using sim::nand::EventCode;
using sim::nand::Fault;
using sim::nand::FaultKind;

// The cycles of an address in the chip's style, low byte first.
inline std::vector<uint8_t> AddressCycles(const ChipConfig& c, uint32_t column, uint32_t row, bool row_only) {
  std::vector<uint8_t> out;
  if (!row_only) {
    for (uint32_t i = 0; i < sim::nand::ColumnCycles(c.geometry.ale_style); ++i) {
      out.push_back(static_cast<uint8_t>(column >> (8 * i)));
    }
  }
  for (uint32_t i = 0; i < sim::nand::RowCycles(c.geometry.ale_style); ++i) {
    out.push_back(static_cast<uint8_t>(row >> (8 * i)));
  }
  return out;
}

class ChipDriver {
 public:
  explicit ChipDriver(Chip& chip) : chip_(chip) {}

  // Runs the script and returns the values of its reads.
  std::vector<uint16_t> Run(const std::string& script) {
    std::vector<uint16_t> reads;
    std::istringstream in(script);
    std::string t;
    while (in >> t) Step(t, reads);
    return reads;
  }

  void WaitReady() {
    const sim::clock::Nanos limit = sim::clock::Now() + 1'000'000'000;
    while (!chip_.Ready() && sim::clock::Now() < limit) sim::clock::Advance(100);
  }

 private:
  static uint32_t Hex(const std::string& s) { return static_cast<uint32_t>(std::stoul(s, nullptr, 16)); }
  static uint32_t Dec(const std::string& s) { return static_cast<uint32_t>(std::stoul(s)); }

  void Step(const std::string& t, std::vector<uint16_t>& reads) {
    const ChipConfig& c = chip_.config();
    const std::size_t star = t.find('*');
    const uint32_t n = star == std::string::npos ? 1 : Dec(t.substr(star + 1));
    const std::string head = t.substr(0, star);
    if (t == "WPL" || t == "WPH") {
      chip_.SetWp(t == "WPL");
    } else if (t == "OFF" || t == "ON") {
      chip_.SetPower(t == "ON");
    } else if (head[0] == 'C') {
      chip_.Write(true, false, static_cast<uint16_t>(Hex(head.substr(1))));
    } else if (head[0] == 'A') {
      chip_.Write(false, true, static_cast<uint16_t>(Hex(head.substr(1))));
    } else if (head[0] == '@' || head[0] == '#') {
      uint32_t block = 0, page = 0, column = 0;
      char dot = 0;
      std::istringstream a(head.substr(1));
      a >> block;
      if (head[0] == '@') a >> dot >> page >> dot >> column;
      const uint32_t row = block * c.geometry.pages_per_block + page;
      for (uint8_t v : AddressCycles(c, column, row, head[0] == '#')) chip_.Write(false, true, v);
    } else if (head[0] == 'D') {
      for (uint32_t i = 0; i < n; ++i) chip_.Write(false, false, static_cast<uint16_t>(Hex(head.substr(1))));
    } else if (head == "R") {
      for (uint32_t i = 0; i < n; ++i) reads.push_back(chip_.Read(false, false));
    } else if (head == "W") {
      WaitReady();
    } else if (head[0] == 'T') {
      sim::clock::Advance(Dec(head.substr(1)));
    } else if (head == "H") {
      for (uint32_t d = 0; d < c.dies.size(); ++d) chip_.SetCe(d, false);
    } else if (head[0] == 'L') {
      chip_.SetCe(head.size() > 1 ? Dec(head.substr(1)) : 0, true);
    } else {
      ADD_FAILURE() << "bad script token " << t;
    }
  }

  Chip& chip_;
};

// Faults in one line: one at a place, one on a command kind, one counted.
inline Fault At(FaultKind kind, uint32_t block, uint32_t page = 0, uint32_t word = 0, uint32_t bit = 0) {
  Fault f;
  f.kind = kind;
  f.block = block;
  f.page = page;
  f.word = word;
  f.bit = bit;
  return f;
}

inline Fault Times(Fault f, uint32_t times) {
  f.times = times;
  return f;
}

inline Fault Busy(FaultKind kind, CommandKind command, uint32_t from_nth = 1, uint32_t times = 0) {
  Fault f;
  f.kind = kind;
  f.command = command;
  f.from_nth = from_nth;
  f.times = times;
  return f;
}

// A case's name as a test name: letters and digits, the rest as '_'.
inline std::string TestName(const char* name) {
  std::string s;
  for (const char* p = name; *p != 0; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

// A powered chip with die 0 enabled and WP# high, on a clock from 0.
class ChipTest : public testing::Test {
 protected:
  void SetUp() override { sim::clock::Reset(); }
  void TearDown() override { sim::clock::Reset(); }

  static void PowerUp(Chip& chip) {
    chip.SetPower(true);
    chip.SetWp(false);
    chip.SetCe(0, true);
  }
  // Every event as "code xN" lines, for a readable failure.
  static std::string Events(const Chip& chip) {
    std::string s;
    for (const auto& e : chip.events()) {
      s += std::string(sim::nand::EventName(e.code)) + " x" + std::to_string(e.count) + " (" + e.text + ")\n";
    }
    return s;
  }
};

}  // namespace nand_test
