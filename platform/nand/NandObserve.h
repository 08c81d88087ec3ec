// What a chip lets a test see of its bus traffic: counters, a bounded command log and
// the remarks and violations. None of it changes what the chip does.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "nand/NandConfig.h"

namespace sim::nand {

struct Counters {
  std::array<uint64_t, kCommandKinds> commands{};  // command cycles by kind
  uint64_t pages_read = 0;        // array to page register (READ and OTP READ)
  uint64_t pages_programmed = 0;  // programs that ran (failed ones included)
  uint64_t blocks_erased = 0;     // erases that ran (failed ones included)
  uint64_t words_in = 0;          // data strobes of a program, past the page end too
  uint64_t words_out = 0;         // data strobes of a READ's output, past the page end too
  uint64_t status_reads = 0;
  uint64_t id_reads = 0;
  Nanos busy_ns = 0;              // time the dies spent busy (a RESET cuts a busy short)

  uint64_t Of(CommandKind k) const { return commands[static_cast<unsigned>(k)]; }
};

enum class CycleKind : uint8_t {
  kCommand,
  kAddress,
  kDataIn,
  kDataOut,
  kStatusOut,
  kIdOut,
};

// One bus cycle, or a run of data or status cycles of one die collapsed into the first
// of them with a count. `block`, `page` and `column` are set on the address cycle that
// completes an address (chip numbering), else -1.
struct LogEntry {
  Nanos time = 0;
  uint32_t die = 0;
  CycleKind kind = CycleKind::kCommand;
  uint16_t value = 0;
  uint32_t count = 1;
  int64_t block = -1;
  int64_t page = -1;
  int64_t column = -1;
  bool masked = false;  // interrupts were masked (IrqGuard) when the cycle came
};

enum class EventCode : uint8_t {
  // Remarks: accepted as the engine's own sequences do it.
  kCeHighMidSequence,
  kReadWithoutConfirm,   // a two-cycle READ left without its 0x30
  kLoneReadConfirm,      // 0x30 with no READ address before it: no effect
  kReadPastPageEnd,      // data reads past the spare's end give 0xFFFF
  kResetWhileBusy,       // the program or erase stands
  kReprogram,            // a page programmed again before an erase
  kReadIdAddress,        // READ ID address other than 0x00, read as 0x00
  kOtpNotErasable,       // erase in OTP mode: nothing erased, FAIL
  kOtpProgramTwice,      // an OTP page programs once: FAIL, content kept
  kReadOutsideDie,       // a READ row outside the die (a die reset's READ of block 0): nothing loaded
  kReadNothingLoaded,    // 0x00 alone with no page loaded since reset: 0xFFFF
  // Violations: logged and otherwise ignored.
  kCommandWhileBusy,
  kReadBeforeReady,      // 0xFFFF, the column does not move
  kAddressCycles,        // too few or too many address cycles for the command
  kDataOutsideProgram,
  kProgramPastPageEnd,
  kTwoDiesEnabled,
  kUnknownCommand,
  kAddressOutOfRange,    // a row past the die's blocks, or outside the OTP pages in OTP mode
  kReadOutsideOutput,    // a data read with no READ, ID or status output set up
  kSequenceAbandoned,    // a new command before a program's 0x10, an erase's 0xD0 or READ ID's address
};

constexpr bool IsViolation(EventCode c) { return c >= EventCode::kCommandWhileBusy; }
const char* EventName(EventCode c);

// A remark or a violation. Repeats of the same code on the same die in a row add to
// `count` instead of a new entry, so a page of early reads is one violation.
struct Event {
  Nanos time = 0;
  std::string chip;
  uint32_t die = 0;
  uint64_t cycle = 0;  // bus cycles on this chip before this one, since construction
  uint16_t value = 0;  // the cycle's value (a read's is 0)
  EventCode code = EventCode::kUnknownCommand;
  uint32_t count = 1;
  std::string text;
};

}  // namespace sim::nand
