/*
 * Answers the processor's base and option registers and a microsecond timer as one bus device, and
 * supplies the values behind special-purpose register reads. The constructor puts the FPGA's base
 * in the bank that the board type selects. From then on only a write to that bank's option
 * register reaches the clock model; the other registers just hold what was written. The static
 * board pointer lets the plain callback find the live object.
 */
#include "board/Board.h"

#include <stdexcept>

#include "board/AddressMap.h"
#include "bus/Cpu.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace sim {
namespace {

// Where the other banks point: the boot flash and a second memory, never the FPGA.
constexpr uint32_t kBootFlashBase = 0xFE000000;
constexpr uint32_t kOtherBase = 0xFB000000;
constexpr uint32_t kOptionMask = 0xFFFF0000;  // address mask of a 64 KiB bank
// Bits 4-7 are clear here, so the constructor can OR the wait states in unchanged: 8 gives
// 0xFFFF0186.
constexpr uint32_t kOptionAttributes = 0x00000106;

Board* g_board = nullptr;

uint32_t AnswerSpr(uint32_t n, bool& known) {
  known = g_board && (n == addr::kImmrSpr || n == addr::kPvrSpr);
  if (!known) return 0;
  return n == addr::kPvrSpr ? g_board->Config().pvr : (addr::kImmrBase | g_board->Config().immr_low);
}

uint64_t NowMicros() { return clock::Now() / 1000; }

}  // namespace

void ValidateBoardConfig(const BoardConfig& c) {
  if (c.type != BoardType::kUnknown && c.type != BoardType::kType1 && c.type != BoardType::kType2)
    throw std::invalid_argument("board.type: " + std::to_string(static_cast<unsigned>(c.type)) +
                                " is not 0 (unknown), 1 or 2");
  if (c.scy > 15) throw std::invalid_argument("board.scy: " + std::to_string(c.scy) + " is above 15");
  if (c.br_low_bits & 0xFFF00000u)
    throw std::invalid_argument("board.br_low_bits: reaches into the base field");
  if (c.immr_low == 0) throw std::invalid_argument("board.immr_low: must not be 0");
}

Board::Board(const BoardConfig& config) : config_(config) {
  ValidateBoardConfig(config);
  // Both checks come before any global state changes, because a constructor that throws never gets
  // its destructor run to undo the mapping.
  if (g_board) throw std::logic_error("board: a board model exists already");
  const uint32_t fpga = addr::kFpgaBase | config.br_low_bits;
  const uint32_t option = kOptionMask | (config.scy << 4) | kOptionAttributes;
  // With the default low bits, type 2 gets BR0 = 0xFA400801, while type 1 gets BR0 = 0xFE000801
  // and the FPGA in BR3.
  br0_ = (config.type == BoardType::kType2 ? fpga : kBootFlashBase | config.br_low_bits);
  br3_ = (config.type == BoardType::kType1 ? fpga : kOtherBase | config.br_low_bits);
  or0_ = option;
  or3_ = option | (config.or3_bit15 ? kOrBit15 : 0);
  g_board = this;
  SetSprReader(&AnswerSpr);
  MapDevice(addr::kImmrBase, 0x1000, this, false);
  clock::SetFpgaWaitStates(config.scy);
  timer_origin_us_ = NowMicros();
}

Board::~Board() {
  UnmapDevice(this);
  SetSprReader(nullptr);
  g_board = nullptr;
}

uint32_t* Board::FpgaOr() {
  switch (config_.type) {
    case BoardType::kType1: return &or3_;
    case BoardType::kType2: return &or0_;
    default: return nullptr;
  }
}

uint32_t Board::FpgaScy() const {
  switch (config_.type) {
    case BoardType::kType1: return (or3_ & kScyMask) >> 4;
    case BoardType::kType2: return (or0_ & kScyMask) >> 4;
    default: return config_.scy;
  }
}

void Board::SetTimerRunning(bool running) {
  if (running == timer_running_) return;
  if (running) {
    // Moves the origin back by the held count so that counting resumes where it stopped: held 500
    // at 2000 µs gives origin 1500.
    timer_origin_us_ = NowMicros() - timer_held_;
  } else {
    // Must run before the flag changes; afterwards TimerCount would return the old held value.
    timer_held_ = TimerCount();
  }
  timer_running_ = running;
}

uint16_t Board::TimerCount() const {
  if (!timer_running_) return timer_held_;
  // Keeps the low 16 bits, so the count wraps to 0 after 65535.
  return static_cast<uint16_t>(NowMicros() - timer_origin_us_);
}

bool Board::Read(BusAddr a, Width w, uint32_t& value) {
  if (a == addr::kTimer1Count) {
    if (w != Width::k16) return false;
    value = TimerCount();
    return true;
  }
  if (w != Width::k32) return false;
  switch (a) {
    case addr::kBr0: value = br0_; return true;
    case addr::kOr0: value = or0_; return true;
    case addr::kBr3: value = br3_; return true;
    case addr::kOr3: value = or3_; return true;
    default: return false;
  }
}

bool Board::Write(BusAddr a, Width w, uint32_t value) {
  if (w != Width::k32) return false;
  uint32_t* reg = nullptr;
  switch (a) {
    case addr::kBr0: reg = &br0_; break;
    case addr::kOr0: reg = &or0_; break;
    case addr::kBr3: reg = &br3_; break;
    case addr::kOr3: reg = &or3_; break;
    default: return false;
  }
  *reg = value;
  // On an unknown board FpgaOr is null and never matches, so no write alters the access cost.
  if (reg == FpgaOr()) clock::SetFpgaWaitStates((value & kScyMask) >> 4);
  return true;
}

}  // namespace sim
