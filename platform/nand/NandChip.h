// One socket's NAND package of 1 to 16 dies, driven pin by pin.
//
// Inputs are power, CE# per die, WP# (low protects) and strobes: a write strobe (WE#)
// carries the CLE and ALE levels with the value on D15-D0, a read strobe (RE#) the same
// levels and returns the value the package drives. An x16 chip drives ID and status on
// D7-D0 with D15-D8 = 0; an x8 chip takes D7-D0 and leaves D15-D8 undriven (high); a
// package that is absent, unpowered or not enabled reads 0xFFFF. R/B# is Ready().
//
// Busy times run on the virtual clock, which the chip reads and never advances: a
// command that makes a die busy records when it will be ready, and status, R/B# and
// data follow from Now(). Program and erase take effect when they start, so a RESET
// while busy leaves them done.
//
// Nothing the bus does throws. What the engine's own sequences do that a datasheet
// frowns on is accepted with a remark; anything else outside the protocol is a
// violation: logged with time, chip, die and cycle, then ignored. Set-up (the
// constructor, InjectFault, LoadDump) throws std::invalid_argument naming field and
// value and changes nothing when it does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <vector>

#include "clock/Clock.h"
#include "nand/NandConfig.h"
#include "nand/NandObserve.h"
#include "nand/PageStore.h"

namespace sim::nand {

class Chip {
 public:
  // Validates config (ValidateConfig) and builds an erased chip with the factory marks,
  // powered off. Pages live in `store` (the shared store unless given).
  explicit Chip(const ChipConfig& config, PageStore* store = nullptr);
  ~Chip();
  Chip(const Chip&) = delete;
  Chip& operator=(const Chip&) = delete;

  const ChipConfig& config() const { return config_; }
  uint32_t PageWords() const { return page_words_; }  // main + spare, bus words
  uint32_t PageBytes() const { return page_bytes_; }  // in the dump

  // ---- pins ---------------------------------------------------------------------
  // Power-on leaves every die ready and idle, the page registers all ones, FAIL clear,
  // out of OTP mode; content survives power-off. Power-off also ends stuck busy.
  void SetPower(bool on);
  bool Powered() const { return powered_; }
  // CE# of one die (low = enabled).
  void SetCe(uint32_t die, bool low);
  // CE# level on a pin: every die wired to it follows.
  void SetCePin(uint32_t pin, bool high);
  void SetWp(bool low);

  // ---- strobes ------------------------------------------------------------------
  void Write(bool cle, bool ale, uint16_t value);
  uint16_t Read(bool cle, bool ale);
  // n data strobes (CLE and ALE low): the effect, counters and log of n Write or Read
  // calls, one after the other.
  void WriteBurst(const uint16_t* words, std::size_t n);
  void ReadBurst(uint16_t* words, std::size_t n);

  // R/B#: true (high) when no die is busy; an unpowered or absent package reads high.
  bool Ready() const;
  bool DieReady(uint32_t die) const;
  // When R/B# goes high, for a model that watches the pin: Now() or earlier when ready,
  // UINT64_MAX while a die is stuck busy.
  Nanos ReadyAt() const;

  // ---- faults -------------------------------------------------------------------
  // Adds a fault (checked as the config's are); returns its handle.
  uint32_t InjectFault(const Fault& fault);
  void RemoveFault(uint32_t handle);
  void ClearFaults();
  // Marks of kOnDemand kMarkAppears faults become content now.
  void TriggerMarks();

  // ---- observation --------------------------------------------------------------
  const Counters& counters() const { return counters_; }
  void ResetCounters() { counters_ = Counters{}; }
  // The last `limit` log entries are kept (0 = no log, the fastest form).
  void SetLogLimit(std::size_t limit);
  const std::deque<LogEntry>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  const std::vector<Event>& events() const { return events_; }
  std::size_t Violations() const;
  std::size_t Remarks() const;
  // The events of one code, added up over their counts.
  uint64_t CountOf(EventCode code) const;
  void ClearEvents() { events_.clear(); }
  // Times a page was programmed since its last erase.
  uint32_t ProgramsSinceErase(uint32_t block, uint32_t page) const;

  // ---- direct view: no cycles, no counters, no time -------------------------------
  // Page words (main then spare; x8 bytes in the low byte). Out of range throws.
  std::vector<uint16_t> PeekPage(uint32_t block, uint32_t page) const;
  // Sets the cells to exactly these words (stuck bits still show).
  void PokePage(uint32_t block, uint32_t page, const std::vector<uint16_t>& words);
  std::vector<uint16_t> PeekOtp(uint32_t die, uint32_t index) const;
  void PokeOtp(uint32_t die, uint32_t index, const std::vector<uint16_t>& words);
  // Whether every page of the block is all ones.
  bool BlockErased(uint32_t block) const;

  // ---- dump ---------------------------------------------------------------------
  // Every page of the first `blocks` blocks (all when unset), main then spare, x16
  // words high byte first, x8 bytes in order. Identical bytes on every host.
  void SaveDump(std::ostream& out, std::optional<uint32_t> blocks = std::nullopt) const;
  // The stream's whole blocks become the content, marks included; the blocks past it
  // are erased. A stream that is not whole blocks or larger than the chip is refused
  // and the content stays as it was. Program counts: 1 for a page that is not erased.
  void LoadDump(std::istream& in);

 private:
  enum class Phase : uint8_t {
    kIdle,
    kAddress,    // a command waits for its address cycles
    kConfirm,    // address complete, waits for its confirm command
    kDataIn,     // program data go into the page register
    kDataOut,    // reads give the page register from `column`
    kStatusOut,
    kIdOut,
  };

  struct Die {
    uint32_t index = 0;
    bool ce_low = false;
    bool ce_high_mid = false;     // CE# went high inside a sequence that then goes on
    bool fail = false;
    bool otp_mode = false;
    bool stuck = false;
    Nanos busy_until = 0;
    Phase phase = Phase::kIdle;
    Phase resume = Phase::kIdle;  // where 0x00 alone takes the reads back
    uint8_t command = 0;          // command that owns the address or data phase
    uint8_t address_cycles = 0;
    uint8_t address_needed = 0;
    uint8_t address[5] = {};
    uint32_t column = 0;
    uint32_t id_index = 0;
    uint32_t otp_enter_pos = 0;
    uint32_t block = 0;           // chip block and page the addressed command works on
    uint32_t page = 0;
    bool otp_target = false;      // the address reached OTP page otp_index
    bool void_target = false;     // the address was outside the die: the sequence does nothing
    uint32_t otp_index = 0;
    std::vector<uint16_t> reg;
    std::vector<std::vector<uint16_t>> otp;   // words per OTP page; empty = erased
    std::vector<bool> otp_programmed;
  };

  struct ActiveFault {
    uint32_t handle = 0;
    Fault fault;
    uint32_t used = 0;             // times it acted
    uint32_t seen = 0;             // matching commands, for from_nth
    bool done = false;             // a one-off mark that appeared
    std::vector<uint32_t> flips;   // kRandomFlips: bit positions in the page
    bool Spent() const { return fault.times != 0 && used >= fault.times; }
  };

  // Out-of-line halves of the strobes.
  void WriteSlow(bool cle, bool ale, uint16_t value);
  uint16_t ReadSlow(bool cle, bool ale);
  void LogData(CycleKind kind, uint16_t value);
  void CountBurst(Die& d, CycleKind kind, uint16_t first, std::size_t k);

  void Reselect();
  void Command(Die& d, uint8_t value);
  void AddressCycle(Die& d, uint8_t value);
  void DataIn(Die& d, uint16_t value);
  uint16_t DataOut(Die& d);
  uint16_t StatusValue(const Die& d) const;
  bool Busy(const Die& d) const { return d.stuck || clock::Now() < d.busy_until; }
  void StartBusy(Die& d, Nanos dt);
  bool DropVoid(Die& d);
  bool BeginWrite(Die& d, CommandKind kind);
  void StartRead(Die& d);
  void StartProgram(Die& d);
  void StartErase(Die& d);
  void DoReset(Die& d);
  void CutBusy(Die& d);
  void ToIdle(Die& d);
  bool DecodeRow(const Die& d, uint32_t row, uint32_t& block, uint32_t& page);
  bool WriteProtected() const;
  bool RefusedByWp(Die& d);
  Nanos Timed(const Die& d, CommandKind kind, std::optional<uint32_t> block, Nanos base);
  bool CheckStuckBusy(Die& d, CommandKind kind, std::optional<uint32_t> block);
  bool TakeFault(FaultKind kind, uint32_t block, uint32_t page);
  void ApplyFlips(uint32_t block, uint32_t page, std::vector<uint16_t>& words);
  void ApplyStuck(uint32_t block, uint32_t page, std::vector<uint16_t>& words) const;
  void ApplyMark(const Mark& mark);
  void BlockEvent(MarkTrigger trigger, uint32_t block, uint64_t nth);
  void Note(EventCode code, uint32_t die, uint16_t value, const char* text = nullptr);
  void Log(CycleKind kind, uint32_t die, uint16_t value);

  std::vector<uint16_t> CellWords(uint32_t block, uint32_t page) const;
  void SetCells(uint32_t block, uint32_t page, const std::vector<uint16_t>& words);
  void Encode(const std::vector<uint16_t>& words, std::vector<uint8_t>& bytes) const;
  void Decode(const uint8_t* bytes, std::vector<uint16_t>& words) const;
  void CheckPlace(uint32_t block, uint32_t page, const char* what) const;

  ChipConfig config_;
  PageStore* store_;
  uint32_t page_words_ = 0;
  uint32_t page_bytes_ = 0;
  uint32_t total_pages_ = 0;
  uint16_t data_mask_ = 0xFFFF;   // what a data strobe takes of D15-D0
  uint16_t out_high_ = 0;         // D15-D8 on reads: 0xFF00 on x8 (undriven)
  bool powered_ = false;
  bool wp_low_ = false;
  bool absent_ = false;
  bool two_enabled_ = false;
  uint32_t power_ons_ = 0;
  uint64_t cycles_ = 0;
  uint64_t last_event_cycle_ = UINT64_MAX;
  Die* sel_ = nullptr;            // the one enabled die of a powered, present package
  std::vector<Die> dies_;
  std::vector<const PageStore::Page*> pages_;
  std::vector<uint8_t> programs_;        // per page since erase, saturating
  std::vector<uint32_t> block_programs_; // per block, since construction
  std::vector<uint32_t> block_erases_;
  std::vector<ActiveFault> faults_;
  uint32_t next_fault_ = 1;
  bool has_flips_ = false;
  bool has_stuck_bits_ = false;
  Counters counters_;
  std::size_t log_limit_ = 4096;
  std::deque<LogEntry> log_;
  std::vector<Event> events_;
  std::vector<uint8_t> scratch_bytes_;
};

// ---- fast paths: a data strobe inside a page costs a few compares ---------------------

inline void Chip::Write(bool cle, bool ale, uint16_t value) {
  Die* d = sel_;
  if (d != nullptr && !cle && !ale && d->phase == Phase::kDataIn && d->column < page_words_) {
    ++cycles_;
    ++counters_.words_in;
    d->reg[d->column++] = static_cast<uint16_t>(value & data_mask_);
    if (log_limit_ != 0) LogData(CycleKind::kDataIn, value);
    return;
  }
  WriteSlow(cle, ale, value);
}

inline uint16_t Chip::Read(bool cle, bool ale) {
  Die* d = sel_;
  if (d != nullptr && !cle && !ale && d->phase == Phase::kDataOut && d->column < page_words_ &&
      !d->stuck && clock::Now() >= d->busy_until) {
    ++cycles_;
    ++counters_.words_out;
    const uint16_t v = static_cast<uint16_t>(d->reg[d->column++] | out_high_);
    if (log_limit_ != 0) LogData(CycleKind::kDataOut, v);
    return v;
  }
  return ReadSlow(cle, ale);
}

}  // namespace sim::nand
