// What the tests of the partition schemes share: the refusal check of Initialize, the
// per-DUT walk of a layout check, and rows run under both answers of the host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "QmpScheme.h"
#include "SchemeRows.h"

namespace bbm_test {

// Initialize aborts with code and message; a settings error (withdraws_nothing) leaves
// the selection untouched; after Destroy the host's memory and the heap are as before.
void ExpectInitializeRefused(QmpScheme& s, uint32_t code, const std::string& message, bool withdraws_nothing);

// One refusal of Initialize: the scheme on this build's device (changed by geometry)
// with the settings and the host's knobs, the abort it ends in, and whether it is a
// settings error (nothing withdrawn).
struct InitRefusal {
  std::string name;
  uint32_t id;
  std::map<std::string, uint32_t> settings;
  std::function<void(Geometry&)> geometry;
  std::function<void(sim::HostConfig&)> host;
  uint32_t code;
  std::string message;
  bool settings_error;
};
inline void PrintTo(const InitRefusal& c, std::ostream* os) { *os << c.name; }
void ExpectInitializeRefused(const InitRefusal& c);

// Runs check for every active DUT with its bad blocks, then flags every block written on
// that DUT that check did not put into expected.
void ForEachActiveDut(
    SchemeBench& bench,
    const std::function<void(uint32_t dut, const std::set<uint32_t>& bad, std::set<uint32_t>& expected)>& check);

// The image blocks the bench programs: the image's blocks, up to the scheme's count.
uint32_t ProgrammedBlocks(SchemeBench& bench);

// The row as given (host goes on) and again with the host answering stop, named
// name and name_host_stops; the outcome stays the row's unless refused_on_stop.
void AddUnderBothAnswers(std::vector<SchemeRow>& rows, SchemeRow row, bool refused_on_stop);

// A setting's name: prefix, the number, suffix (appended, so that no compiler takes the
// sum of a literal and a string for an overlapping copy).
std::string SettingName(const char* prefix, uint32_t n, const char* suffix = "");

// The lines of the host's event log that start with one of the prefixes, in order.
std::vector<std::string> LogLines(sim::SimHost& host, const std::vector<std::string>& prefixes);

}  // namespace bbm_test
