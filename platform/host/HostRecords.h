// What the simulated host records of the module's calls, for tests and the runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AlgorithmTypes.h"
#include "clock/Clock.h"

namespace sim {

// One call of the ordered record: supplies, pins, the bracketing calls, Wait, socket
// states and mass-storage control, with the virtual time it was made at.
struct HostCall {
  const char* name = "";  // the operation's name, e.g. "PowerSupply1Set"
  std::vector<uint64_t> args;
  std::optional<uint64_t> answer;  // for the calls that answer
  clock::Nanos at = 0;

  // "PowerSupply1Set(1800, 1)", "MassStorageCtrl(1, 0, 0, 0) -> 1"; without the time.
  std::string Text() const;
};

struct FailReportRecord {
  AlgorithmTypes::DEV_OP_E op = AlgorithmTypes::NO_OP;
  uint8_t mask = 0;  // bits 0-3 DUTs, bits 4-7 timeout flags
  uint32_t address = 0;
  uint16_t data = 0;
  bool answer = false;  // true: go on

  // "PROGRAM mask 0x01 address 0x00012003 data 0x00FE: go on"
  std::string Text() const;

  bool operator==(const FailReportRecord&) const = default;
};

struct AbortRecord {
  uint32_t code = 0;
  uint16_t line = 0;
  std::string file;
  std::string message;
  bool has_message = false;
  // True once the abort reached the host's catch around the operation it called;
  // an abort the module caught itself stays false and fails nothing.
  bool reached_host = false;

  // "ERR_CONFIG (552) at StdNand:120: ImageBufGet Failed"
  std::string Text() const;
};

// A live block of host memory: the MemAlloc call (1-based) that handed it out, its size.
struct Allocation {
  uint32_t call = 0;
  uint32_t bytes = 0;

  bool operator==(const Allocation&) const = default;
};

}  // namespace sim
