// What one socket's NAND package is: a plain record that a job file fills field by
// field. ValidateConfig checks all of it in one place; a chip is only ever built from a
// record that passed, so nothing is half applied. A refusal is std::invalid_argument
// whose message starts with the field's path and value ("geometry.bus_width: 12 ...").
//
// Block numbers are the chip's own (0 .. blocks - 1, dies in block order, the dump's
// order) everywhere in this record. Only the bus sees the numbering of rows_from_die_start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clock/Clock.h"

namespace sim::nand {

using clock::Nanos;

constexpr uint32_t kMaxDies = 16;
constexpr uint32_t kMaxIdBytes = 16;
constexpr uint32_t kMaxOtpEnterBytes = 14;
constexpr uint32_t kCePin = 8;  // the chip enable every die shares unless it has its own

// Address cycles of a style: one column cycle for styles 0 and 1, else two; two row
// cycles for styles 0, 2 and 4, else three. Low byte first.
constexpr uint32_t ColumnCycles(uint32_t ale_style) { return ale_style <= 1 ? 1 : 2; }
constexpr uint32_t RowCycles(uint32_t ale_style) {
  return ale_style == 0 || ale_style == 2 || ale_style == 4 ? 2 : 3;
}

struct Geometry {
  uint32_t blocks = 1024;          // over all dies
  uint32_t pages_per_block = 64;
  uint32_t main_words = 1024;      // bus words per page: 16-bit words on x16, bytes on x8
  uint32_t spare_words = 32;
  uint32_t bus_width = 16;         // 8 or 16
  uint32_t ale_style = 2;          // address-cycle style 0-7 (column and row cycle counts)
  bool two_cycle_read = true;      // READ is 0x00, address, 0x30; else busy after the address
  uint32_t ready_bit = 6;          // status bit that shows ready (1-7); 6 = bits 5 and 6 as usual
};

struct DieConfig {
  uint32_t ce_pin = kCePin;
  std::optional<uint8_t> device_id;  // this die's second ID byte; unset = the package's
  uint32_t first_block = 0;          // the die's blocks in the chip's numbering
  uint32_t last_block = 1023;
};

struct Timings {
  Nanos t_r = 25'000;        // array to page register
  Nanos t_prog = 300'000;    // page program
  Nanos t_bers = 2'000'000;  // block erase
  Nanos t_rst = 5'000;       // reset
};

// How a factory or appearing mark sits in the spare area. On x8 the place is a spare
// byte and only the low byte of the value counts; on x16 a mark may be a whole word or
// one byte of it, the other byte left at 0xFF.
enum class MarkWidth : uint8_t { kWord, kHighByte, kLowByte };

struct Mark {
  uint32_t block = 0;
  uint32_t page = 0;
  uint32_t spare_word = 0;  // from the start of the spare area, in bus words
  uint16_t value = 0x0000;
  MarkWidth width = MarkWidth::kWord;
};

// One-time-programmable pages, reached after the enter sequence. In OTP mode a READ or
// PROGRAM whose row is block * pages_per_block + first_page + i (on any die) reaches OTP
// page i of that die; a READ starts on read_confirm (or at its last address cycle when
// read_needs_confirm is false), a PROGRAM on program_confirm. RESET leaves OTP mode.
struct OtpConfig {
  std::vector<uint8_t> enter;  // command bytes, up to 14; empty with pages 0 = no OTP
  uint8_t read_confirm = 0x30;
  bool read_needs_confirm = true;
  uint8_t program_confirm = 0x10;
  uint32_t block = 0;
  uint32_t first_page = 0;
  uint32_t pages = 0;
};

enum class CommandKind : uint8_t {
  kReset,
  kReadId,
  kRead,
  kProgram,
  kErase,
  kStatus,
  kOtpEnter,
  kUnknown,
  kCount,
};
constexpr unsigned kCommandKinds = static_cast<unsigned>(CommandKind::kCount);

enum class FaultKind : uint8_t {
  kProgramFail,   // program of (block, page) ends with FAIL, cells unchanged
  kEraseFail,     // erase of block ends with FAIL, cells unchanged
  kBitFlip,       // reading (block, page) inverts bit `bit` of word `word` in the page register
  kRandomFlips,   // reading (block, page) inverts `bits` bits at positions drawn from `seed`
  kStuckAt0,      // cell bit (block, page, word, bit) reads 0 whatever is programmed or erased
  kStuckAt1,      // cell bit (block, page, word, bit) stays 1: program cannot clear it
  kStuckBusy,     // from the from_nth `command` (at block, if given) the die stays busy
                  // until power is removed; RESET does not help
  kSlow,          // busy times of matching commands (at block, if given) times `factor`
  kWriteProtect,  // WP# held low inside the package, whatever the pin says
  kAbsent,        // no chip: every read 0xFFFF, every cycle ignored
  kMarkAppears,   // `mark` becomes content when `trigger` happens
};

enum class MarkTrigger : uint8_t {
  kPowerOn,    // at the from_nth power-on (2 = the first power cycle after the first power-up)
  kOnDemand,   // when a test or the runner calls Chip::TriggerMarks
  kNthProgram, // when the from_nth program of the mark's block completes
  kNthErase,   // when the from_nth erase of the mark's block completes
};

// One fault, in one line of a job. Places are the chip's blocks; `die` limits a fault
// without a block (stuck busy, slow) to one die, unset = every die.
struct Fault {
  FaultKind kind = FaultKind::kProgramFail;
  std::optional<uint32_t> die;
  std::optional<uint32_t> block;  // required for fail, flip and stuck-bit faults
  uint32_t page = 0;
  uint32_t word = 0;              // within the page, main then spare, in bus words
  uint32_t bit = 0;               // 0-15 on x16, 0-7 on x8
  uint32_t bits = 1;              // kRandomFlips
  uint64_t seed = 0;              // kRandomFlips
  uint32_t times = 0;             // how often it acts: 0 = every time, 1 = once, n = n times
  CommandKind command = CommandKind::kProgram;  // kStuckBusy, kSlow
  uint32_t from_nth = 1;          // kStuckBusy, kMarkAppears: counts from 1
  uint32_t factor = 1;            // kSlow
  MarkTrigger trigger = MarkTrigger::kOnDemand;  // kMarkAppears
  Mark mark;                      // kMarkAppears
};

struct ChipConfig {
  std::string name = "chip";  // in every remark and violation (e.g. "socket 1")
  Geometry geometry;
  bool rows_from_die_start = false;  // rows count a die's blocks from 0 (SUBTRACT_STARTBLK)
  std::vector<DieConfig> dies{DieConfig{}};
  std::vector<uint8_t> id_bytes{0x2C, 0xB1};  // maker, device, up to 14 more
  Timings timings;
  std::vector<Mark> factory_marks;
  std::vector<Fault> faults;
  OtpConfig otp;
};

// Throws std::invalid_argument naming the first field that is wrong and its value.
void ValidateConfig(const ChipConfig& config);
// Checks one fault against a valid chip record (also used when a test injects one).
void ValidateFault(const ChipConfig& config, const Fault& fault, const std::string& field);

// This build's device for maker 0x2C, 0xEC or 0x01: 1024 x 64 x (1024 + 32) words, x16,
// style 2, two-cycle READ, device 0xB1, one die, no marks. Another maker is refused.
ChipConfig Preset(uint8_t maker);

// x8 test devices: main_bytes 2048 (+ 64), 512 (+ 16) or 4096 (+ 224); 128 pages per
// block, 4096 blocks over `dies` dies (each with its own CE pin from 200 when dies > 1).
// The 512-byte part is a one-cycle-READ chip of style 1; the others style 3, two-cycle.
ChipConfig TestDeviceX8(uint32_t main_bytes, uint32_t dies = 1);

// The x16 small-page test device: 256 (+ 8) words a page, 32 pages a block, 1024 blocks,
// style 0 and a one-cycle READ (0x00, or 0x50 from the spare area), device 0xBA.
ChipConfig TestDeviceX16SmallPage();

// The usual factory mark: a word (a byte on x8) other than all ones at spare word 0.
Mark DefaultMark(uint32_t block, uint32_t page, uint16_t value = 0x0000);

}  // namespace sim::nand
