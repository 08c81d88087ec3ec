/*
 * Models a NAND flash chip at the level of its bus strobes. Chip enable picks at most one die, and
 * command, address and data cycles drive that die's phase until a confirm (or the last address
 * cycle) starts a read, program or erase. The work on registers and cells is done at once; a busy
 * time on the simulated clock then holds back the output. Cells live as references into a
 * PageStore, where a null entry stands for an erased page. Injected faults hook into these steps,
 * and protocol slips become events instead of errors.
 */
#include "nand/NandChip.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "bus/Cpu.h"

namespace sim::nand {
namespace {

constexpr uint8_t kCmdRead = 0x00;
constexpr uint8_t kCmdReadSpare = 0x50;
constexpr uint8_t kCmdReadConfirm = 0x30;
constexpr uint8_t kCmdProgram = 0x80;
constexpr uint8_t kCmdProgramConfirm = 0x10;
constexpr uint8_t kCmdErase = 0x60;
constexpr uint8_t kCmdEraseConfirm = 0xD0;
constexpr uint8_t kCmdStatus = 0x70;
constexpr uint8_t kCmdReadId = 0x90;
constexpr uint8_t kCmdReset = 0xFF;

constexpr uint8_t kStatusFail = 0x01;
constexpr uint8_t kStatusArrayReady = 0x20;
constexpr uint8_t kStatusWritable = 0x80;

// Advances the caller's state and returns a mixed value from it. The sequence depends on the
// starting state alone, and fixed-width arithmetic wraps the same everywhere, which is what makes
// seeded flips repeatable.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Used by the direct view and the dump, whose callers are code and not the bus, so a bad argument
// throws here where a bad strobe would only be noted. A message reads like "page.block: 4096 is
// past the last block".
[[noreturn]] void RefuseView(const std::string& what, uint64_t value, const char* why) {
  throw std::invalid_argument(what + ": " + std::to_string(value) + " " + why);
}

}  // namespace

// The text begins each event's message. With no default case a compiler can warn about a code
// without a text; a value outside the enumeration gives "?".
const char* EventName(EventCode c) {
  switch (c) {
    case EventCode::kCeHighMidSequence: return "CE# high in mid-sequence";
    case EventCode::kReadWithoutConfirm: return "READ left without its confirm";
    case EventCode::kLoneReadConfirm: return "READ confirm without an address";
    case EventCode::kReadPastPageEnd: return "data read past the page end";
    case EventCode::kResetWhileBusy: return "RESET while busy";
    case EventCode::kReprogram: return "page programmed again before an erase";
    case EventCode::kReadIdAddress: return "READ ID address other than 0x00";
    case EventCode::kOtpNotErasable: return "erase in OTP mode";
    case EventCode::kReadNothingLoaded: return "read mode with no page loaded";
    case EventCode::kOtpProgramTwice: return "OTP page programmed twice";
    case EventCode::kReadOutsideDie: return "READ of a row outside the die";
    case EventCode::kCommandWhileBusy: return "cycle to a busy die";
    case EventCode::kReadBeforeReady: return "data read before ready";
    case EventCode::kAddressCycles: return "wrong number of address cycles";
    case EventCode::kDataOutsideProgram: return "data outside a program";
    case EventCode::kProgramPastPageEnd: return "program data past the page end";
    case EventCode::kTwoDiesEnabled: return "two dies enabled";
    case EventCode::kUnknownCommand: return "unknown command";
    case EventCode::kAddressOutOfRange: return "address outside the die";
    case EventCode::kReadOutsideOutput: return "data read with no output set up";
    case EventCode::kSequenceAbandoned: return "sequence abandoned";
  }
  return "?";
}

// ---- construction ---------------------------------------------------------------------

Chip::Chip(const ChipConfig& config, PageStore* store)
    : config_(config), store_(store != nullptr ? store : &PageStore::Shared()) {
  // Validation comes first because the sizes below are derived from the geometry without further
  // checks.
  ValidateConfig(config_);
  const Geometry& g = config_.geometry;
  page_words_ = g.main_words + g.spare_words;
  page_bytes_ = page_words_ * (g.bus_width / 8);
  total_pages_ = g.blocks * g.pages_per_block;
  // Registers and cells hold words with only the bus's bits set. On an 8-bit bus the upper byte is
  // masked off on the way in and reads as ones on the way out, so 0x12 comes out as 0xFF12.
  data_mask_ = g.bus_width == 8 ? 0x00FF : 0xFFFF;
  out_high_ = g.bus_width == 8 ? 0xFF00 : 0x0000;
  pages_.assign(total_pages_, nullptr);
  programs_.assign(total_pages_, 0);
  block_programs_.assign(g.blocks, 0);
  block_erases_.assign(g.blocks, 0);
  scratch_bytes_.resize(page_bytes_);
  dies_.resize(config_.dies.size());
  for (uint32_t i = 0; i < dies_.size(); ++i) {
    Die& d = dies_[i];
    d.index = i;
    d.reg.assign(page_words_, data_mask_);
    d.otp.assign(config_.otp.pages, {});
    d.otp_programmed.assign(config_.otp.pages, false);
  }
  // Marks go through SetCells, so the page table and the scratch buffer must have their sizes by
  // now. They also come before the faults, so a stuck bit is laid over a marked page and not the
  // other way round.
  for (const Mark& m : config_.factory_marks) ApplyMark(m);
  // The list is taken out of the configuration while its faults are injected one by one, then put
  // back so that the configuration still describes the chip as it was built.
  const std::vector<Fault> faults = std::move(config_.faults);
  config_.faults.clear();
  for (const Fault& f : faults) InjectFault(f);
  config_.faults = faults;
}

Chip::~Chip() {
  // Each entry holds its own reference into the store, which other chips may share, so every one
  // is given back here.
  for (const PageStore::Page* p : pages_) store_->Release(p);
}

// ---- pins -----------------------------------------------------------------------------

void Chip::SetPower(bool on) {
  // Setting the level it already has does nothing, so power_ons_ counts real off-to-on changes.
  // Either change ends busy times, open sequences and OTP mode, and frees a stuck die; cells, OTP
  // pages and their programmed flags stay.
  if (on == powered_) return;
  powered_ = on;
  for (Die& d : dies_) {
    CutBusy(d);
    d.stuck = false;
    ToIdle(d);
    if (on) std::fill(d.reg.begin(), d.reg.end(), data_mask_);
  }
  if (on) {
    ++power_ons_;
    for (ActiveFault& a : faults_) {
      const Fault& f = a.fault;
      // The count must match exactly: a mark set for power-on 3 appears at the third one, and
      // never if it is injected after that. The done flag keeps it to a single application.
      if (f.kind == FaultKind::kMarkAppears && f.trigger == MarkTrigger::kPowerOn && !a.done &&
          f.from_nth == power_ons_) {
        ApplyMark(f.mark);
        a.done = true;
      }
    }
  }
  Reselect();
}

void Chip::SetCe(uint32_t die, bool low) {
  if (die >= dies_.size()) return;
  Die& d = dies_[die];
  // Remarked only if the sequence then goes on; a new command forgets it.
  if (d.ce_low && !low &&
      (d.phase == Phase::kAddress || d.phase == Phase::kConfirm || d.phase == Phase::kDataIn)) {
    d.ce_high_mid = true;
  }
  d.ce_low = low;
  Reselect();
}

// Dies wired to the same pin move together. Pulling a shared pin low enables them all, which
// Reselect then treats as two dies enabled.
void Chip::SetCePin(uint32_t pin, bool high) {
  for (uint32_t i = 0; i < dies_.size(); ++i) {
    if (config_.dies[i].ce_pin == pin) SetCe(i, !high);
  }
}

void Chip::SetWp(bool low) { wp_low_ = low; }

// Keeps sel_ pointing at the one enabled die, or null when there is none, more than one, no power
// or an absent chip. It must run after any change to those inputs, since the strobes and bursts
// trust sel_ without looking at them again. With two dies enabled nothing is selected, and each
// strobe is noted instead.
void Chip::Reselect() {
  sel_ = nullptr;
  two_enabled_ = false;
  if (!powered_ || absent_) return;
  unsigned enabled = 0;
  for (Die& d : dies_) {
    if (d.ce_low) {
      ++enabled;
      sel_ = &d;
    }
  }
  if (enabled > 1) {
    sel_ = nullptr;
    two_enabled_ = true;
  }
}

// A chip without power or absent counts as ready, so waiting on it ends; its reads then give
// 0xFFFF.
bool Chip::Ready() const {
  if (!powered_ || absent_) return true;
  for (const Die& d : dies_) {
    if (Busy(d)) return false;
  }
  return true;
}

// The time at which the last die becomes ready, for a caller that wants to move the clock there.
// It may lie in the past when nothing is busy. A stuck die has no such time and gives UINT64_MAX,
// which must not be added to.
Nanos Chip::ReadyAt() const {
  if (!powered_ || absent_) return 0;
  Nanos at = 0;
  for (const Die& d : dies_) {
    if (d.stuck) return UINT64_MAX;
    at = std::max(at, d.busy_until);
  }
  return at;
}

bool Chip::DieReady(uint32_t die) const {
  if (die >= dies_.size() || !powered_ || absent_) return true;
  return !Busy(dies_[die]);
}

// Only asks: reading the status calls this as well, so a counted fault must not lose a turn here.
// RefusedByWp is where turns are spent.
bool Chip::WriteProtected() const {
  if (wp_low_) return true;
  for (const ActiveFault& a : faults_) {
    if (a.fault.kind == FaultKind::kWriteProtect && !a.Spent()) return true;
  }
  return false;
}

// A protected chip runs no program or erase: no busy, FAIL set. The pin wins over a
// counted fault, which only spends a turn when it is what protects.
bool Chip::RefusedByWp(Die& d) {
  if (!WriteProtected()) return false;
  if (!wp_low_) {
    for (ActiveFault& a : faults_) {
      if (a.fault.kind == FaultKind::kWriteProtect && !a.Spent()) {
        // One turn per refused command, taken from the first fault that still has any; the break
        // keeps overlapping faults from being used up together.
        ++a.used;
        break;
      }
    }
  }
  d.fail = true;
  return true;
}

// ---- observation ----------------------------------------------------------------------

void Chip::SetLogLimit(std::size_t limit) {
  // A limit of 0 empties the log and turns logging off. Otherwise the newest entries are kept and
  // the oldest dropped.
  log_limit_ = limit;
  while (log_.size() > log_limit_) log_.pop_front();
}

void Chip::Log(CycleKind kind, uint32_t die, uint16_t value) {
  if (log_limit_ == 0) return;
  LogEntry e;
  e.time = clock::Now();
  e.die = die;
  e.kind = kind;
  e.value = value;
  e.masked = IrqMaskDepth() != 0;
  log_.push_back(e);
  if (log_.size() > log_limit_) log_.pop_front();
}

// Runs of data, status or ID strobes of one kind on one die share an entry, so a page transfer
// does not push everything else out of the log. The entry keeps the first value only: a status
// poll that changes from busy to ready still shows the busy value.
void Chip::LogData(CycleKind kind, uint16_t value) {
  const uint32_t die = sel_ != nullptr ? sel_->index : 0;
  if (!log_.empty()) {
    LogEntry& last = log_.back();
    if (last.kind == kind && last.die == die) {
      ++last.count;
      return;
    }
  }
  Log(kind, die, value);
}

void Chip::Note(EventCode code, uint32_t die, uint16_t value, const char* text) {
  // Merges repeats from consecutive strobes. The strobe has already raised cycles_ when this runs,
  // so a previous event on the strobe just before has last_event_cycle_ + 1 == cycles_. Ten reads
  // past the page end thus give one event with a count of ten, while a strobe in between without
  // an event starts a new one.
  if (!events_.empty() && last_event_cycle_ + 1 == cycles_) {
    Event& last = events_.back();
    if (last.code == code && last.die == die) {
      ++last.count;
      last_event_cycle_ = cycles_;
      return;
    }
  }
  Event e;
  e.time = clock::Now();
  e.chip = config_.name;
  e.die = die;
  // cycles_ was raised at the start of the strobe, so this numbers the strobes from 0.
  e.cycle = cycles_ - 1;
  e.value = value;
  e.code = code;
  e.text = EventName(code);
  if (text != nullptr) {
    e.text += ": ";
    e.text += text;
  }
  events_.push_back(std::move(e));
  last_event_cycle_ = cycles_;
}

// Counts event entries, so a merged run is one violation however long it is. CountOf adds up the
// repeats instead.
std::size_t Chip::Violations() const {
  return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [](const Event& e) { return IsViolation(e.code); }));
}

std::size_t Chip::Remarks() const { return events_.size() - Violations(); }

uint64_t Chip::CountOf(EventCode code) const {
  uint64_t n = 0;
  for (const Event& e : events_) {
    if (e.code == code) n += e.count;
  }
  return n;
}

uint32_t Chip::ProgramsSinceErase(uint32_t block, uint32_t page) const {
  CheckPlace(block, page, "page");
  return programs_[block * config_.geometry.pages_per_block + page];
}

// ---- strobes --------------------------------------------------------------------------

void Chip::WriteSlow(bool cle, bool ale, uint16_t value) {
  // Strobes count even when no die listens, so event cycle numbers follow the bus and not the
  // chip's own activity.
  ++cycles_;
  if (!powered_ || absent_) return;
  if (two_enabled_) {
    Note(EventCode::kTwoDiesEnabled, 0, value);
    return;
  }
  Die* d = sel_;
  if (d == nullptr) return;
  if (cle && ale) {
    Log(CycleKind::kCommand, d->index, value);
    Note(EventCode::kUnknownCommand, d->index, value, "CLE and ALE both high");
  } else if (cle) {
    Command(*d, static_cast<uint8_t>(value));
  } else if (ale) {
    AddressCycle(*d, static_cast<uint8_t>(value));
  } else {
    DataIn(*d, value);
  }
}

uint16_t Chip::ReadSlow(bool cle, bool ale) {
  ++cycles_;
  if (!powered_ || absent_) return 0xFFFF;
  if (two_enabled_) {
    Note(EventCode::kTwoDiesEnabled, 0, 0);
    return 0xFFFF;
  }
  Die* d = sel_;
  if (d == nullptr) return 0xFFFF;
  if (cle || ale) {
    Note(EventCode::kReadOutsideOutput, d->index, 0, "read strobe with CLE or ALE high");
    return 0xFFFF;
  }
  // A READ command with no address after it is how software returns to interrupted output. For
  // example, after a page load, 0x70 saves the output phase in resume, 0x00 opens an address
  // phase, and this read strobe puts the saved phase back. The column was never touched, so the
  // data goes on at the next word.
  if (d->phase == Phase::kAddress && d->address_cycles == 0 &&
      (d->command == kCmdRead || d->command == kCmdReadSpare)) {
    if (d->ce_high_mid) Note(EventCode::kCeHighMidSequence, d->index, 0);
    d->ce_high_mid = false;
    // The engine reads once after its reset's READ without a confirm; nothing stands in
    // the page register yet.
    if (d->resume == Phase::kIdle) {
      Note(EventCode::kReadNothingLoaded, d->index, 0);
      return 0xFFFF;
    }
    d->phase = d->resume;  // 0x00 (or 0x50) alone: output goes on where it was
  }
  switch (d->phase) {
    case Phase::kStatusOut: {
      ++counters_.status_reads;
      const uint16_t v = static_cast<uint16_t>(StatusValue(*d) | out_high_);
      LogData(CycleKind::kStatusOut, v);
      return v;
    }
    case Phase::kIdOut: {
      ++counters_.id_reads;
      const std::vector<uint8_t>& id = config_.id_bytes;
      // The ID bytes repeat when read past their end. Byte 1 can differ per die, so that dies of
      // one package can report different device codes.
      const uint32_t i = d->id_index++ % id.size();
      uint8_t byte = id[i];
      if (i == 1 && config_.dies[d->index].device_id) byte = *config_.dies[d->index].device_id;
      const uint16_t v = static_cast<uint16_t>(byte | out_high_);
      LogData(CycleKind::kIdOut, v);
      return v;
    }
    case Phase::kDataOut:
      return DataOut(*d);
    default:
      Note(EventCode::kReadOutsideOutput, d->index, 0);
      return 0xFFFF;
  }
}

uint16_t Chip::DataOut(Die& d) {
  if (Busy(d)) {
    Note(EventCode::kReadBeforeReady, d.index, 0);
    return 0xFFFF;
  }
  // The column stays where it is past the end, so every further strobe gives ones and is noted
  // again, while still counting as a word moved.
  if (d.column >= page_words_) {
    ++counters_.words_out;
    LogData(CycleKind::kDataOut, 0xFFFF);
    Note(EventCode::kReadPastPageEnd, d.index, 0);
    return 0xFFFF;
  }
  ++counters_.words_out;
  // The mask bits come back as ones here because the register never holds them on an 8-bit bus.
  const uint16_t v = static_cast<uint16_t>(d.reg[d.column++] | out_high_);
  if (log_limit_ != 0) LogData(CycleKind::kDataOut, v);
  return v;
}

// None of these branches stores a word. One that arrives in the data phase is noted as lying past
// the page end, and one that cuts into a half-entered address also closes that sequence.
void Chip::DataIn(Die& d, uint16_t value) {
  if (log_limit_ != 0) LogData(CycleKind::kDataIn, value);
  if (d.phase == Phase::kDataIn) {
    ++counters_.words_in;
    Note(EventCode::kProgramPastPageEnd, d.index, value);
  } else if (d.phase == Phase::kAddress && d.address_cycles != 0) {
    Note(EventCode::kAddressCycles, d.index, value, "data before the address is complete");
    d.address_cycles = 0;
    d.phase = Phase::kIdle;
  } else if (Busy(d)) {
    Note(EventCode::kCommandWhileBusy, d.index, value, "data");
  } else {
    Note(EventCode::kDataOutsideProgram, d.index, value);
  }
}

// k data strobes moved at once leave what k single strobes would.
void Chip::CountBurst(Die& d, CycleKind kind, uint16_t first, std::size_t k) {
  // Needs k of at least 1, which both callers ensure. LogData accounts for the first word, either
  // in a new entry or by extending the last one, and the other k - 1 are added to that same entry.
  d.column += static_cast<uint32_t>(k);
  cycles_ += k;
  (kind == CycleKind::kDataIn ? counters_.words_in : counters_.words_out) += k;
  if (log_limit_ != 0) {
    LogData(kind, first);
    log_.back().count += static_cast<uint32_t>(k - 1);
  }
}

void Chip::WriteBurst(const uint16_t* words, std::size_t n) {
  Die* d = sel_;
  if (d != nullptr && d->phase == Phase::kDataIn && d->column < page_words_ && n != 0) {
    // Copies what fits in the page and sends the rest strobe by strobe, so the overrun is noted as
    // usual. With 1056 words in a page, column 1050 and n = 10, 6 words are copied and 4 go
    // through Write.
    const std::size_t k = std::min<std::size_t>(n, page_words_ - d->column);
    uint16_t* dst = d->reg.data() + d->column;
    if (data_mask_ == 0xFFFF) {
      std::memcpy(dst, words, k * sizeof(uint16_t));
    } else {
      for (std::size_t i = 0; i < k; ++i) dst[i] = static_cast<uint16_t>(words[i] & data_mask_);
    }
    CountBurst(*d, CycleKind::kDataIn, words[0], k);
    words += k;
    n -= k;
  }
  for (std::size_t i = 0; i < n; ++i) Write(false, false, words[i]);
}

void Chip::ReadBurst(uint16_t* words, std::size_t n) {
  Die* d = sel_;
  // The busy test matters here because StartRead enters the output phase while the die is still
  // busy; without it a burst would hand out data too early. WriteBurst needs none, since a
  // program's data phase is reached only through address cycles, which a busy die refuses.
  if (d != nullptr && d->phase == Phase::kDataOut && d->column < page_words_ && n != 0 && !Busy(*d)) {
    const std::size_t k = std::min<std::size_t>(n, page_words_ - d->column);
    const uint16_t* src = d->reg.data() + d->column;
    if (out_high_ == 0) {
      std::memcpy(words, src, k * sizeof(uint16_t));
    } else {
      for (std::size_t i = 0; i < k; ++i) words[i] = static_cast<uint16_t>(src[i] | out_high_);
    }
    CountBurst(*d, CycleKind::kDataOut, words[0], k);
    words += k;
    n -= k;
  }
  for (std::size_t i = 0; i < n; ++i) words[i] = Read(false, false);
}

// ---- commands -------------------------------------------------------------------------

uint16_t Chip::StatusValue(const Die& d) const {
  // With ready_bit at 6, an idle writable die gives 0x20 | 0x40 | 0x80 = 0xE0, the same die after
  // a failed program 0xE1, and a busy one without FAIL 0x80. FAIL stays until the next program or
  // erase that has a valid address, a reset or a power change; reads leave it alone.
  uint16_t s = 0;
  if (d.fail) s |= kStatusFail;
  if (!Busy(d)) {
    s |= kStatusArrayReady;
    s |= static_cast<uint16_t>(1u << config_.geometry.ready_bit);
  }
  if (!WriteProtected()) s |= kStatusWritable;
  return s;
}

// Takes one command byte through a fixed order of tests: busy, OTP entry, the confirm of an open
// sequence, a misplaced confirm, and last a command that opens something new. The order matters
// because the same byte can mean different things by phase. A busy die listens only to status and
// reset, and drops anything else without changing its state.
void Chip::Command(Die& d, uint8_t c) {
  Log(CycleKind::kCommand, d.index, c);
  const bool busy = Busy(d);
  if (busy && c != kCmdStatus && c != kCmdReset) {
    Note(EventCode::kCommandWhileBusy, d.index, c);
    return;
  }
  const OtpConfig& otp = config_.otp;
  if (!otp.enter.empty()) {
    // Follows the configured entry bytes and swallows each one that matches, so they are not noted
    // as unknown commands. OTP mode begins when the last one arrives and ends with a reset or a
    // power change.
    if (d.otp_enter_pos < otp.enter.size() && c == otp.enter[d.otp_enter_pos]) {
      if (++d.otp_enter_pos == otp.enter.size()) {
        d.otp_mode = true;
        d.otp_enter_pos = 0;
        d.phase = Phase::kIdle;
        ++counters_.commands[static_cast<unsigned>(CommandKind::kOtpEnter)];
      }
      return;
    }
    // A mismatch gives up the partial entry, but the byte may itself begin a new one: for an entry
    // of A B C, the input A A B C still enters. Any other byte goes on as a normal command.
    if (d.otp_enter_pos != 0) {
      d.otp_enter_pos = 0;
      if (c == otp.enter[0]) {
        d.otp_enter_pos = 1;
        return;
      }
    }
  }

  // OTP mode may use its own confirm bytes, so the tests below compare with these and not with the
  // constants.
  const uint8_t read_confirm = d.otp_mode ? otp.read_confirm : kCmdReadConfirm;
  const uint8_t program_confirm = d.otp_mode ? otp.program_confirm : kCmdProgramConfirm;

  if (c == read_confirm && d.phase == Phase::kConfirm && d.command == kCmdRead) {
    if (d.ce_high_mid) Note(EventCode::kCeHighMidSequence, d.index, c);
    d.ce_high_mid = false;
    StartRead(d);
    return;
  }
  if (c == program_confirm && d.phase == Phase::kDataIn) {
    if (d.ce_high_mid) Note(EventCode::kCeHighMidSequence, d.index, c);
    d.ce_high_mid = false;
    StartProgram(d);
    return;
  }
  if (c == kCmdEraseConfirm && d.phase == Phase::kConfirm && d.command == kCmdErase) {
    if (d.ce_high_mid) Note(EventCode::kCeHighMidSequence, d.index, c);
    d.ce_high_mid = false;
    StartErase(d);
    return;
  }
  // A confirm after only some of the address bytes closes the sequence and starts nothing, so a
  // half-known address never reaches the cells.
  const bool confirm = c == read_confirm || c == program_confirm || c == kCmdEraseConfirm;
  if (confirm && d.phase == Phase::kAddress && d.address_cycles != 0) {
    Note(EventCode::kAddressCycles, d.index, c, "address left incomplete");
    d.address_cycles = 0;
    d.phase = Phase::kIdle;
    return;
  }
  if (c == read_confirm && d.phase == Phase::kAddress && d.address_cycles == 0 &&
      (d.command == kCmdRead || d.command == kCmdReadSpare)) {
    // After a lone 0x00 a second confirm changes nothing; the reads resume as before.
    Note(EventCode::kLoneReadConfirm, d.index, c);
    return;
  }

  // Chips with the two-cycle read do not know 0x50. A confirm that belongs to no open sequence
  // ends up here too and is unknown unless it equals a starting command.
  const bool starts = c == kCmdRead || (c == kCmdReadSpare && !config_.geometry.two_cycle_read) ||
                      c == kCmdProgram || c == kCmdErase || c == kCmdReadId || c == kCmdStatus || c == kCmdReset;
  if (!starts) {
    ++counters_.commands[static_cast<unsigned>(CommandKind::kUnknown)];
    // Returns before the phase is touched, so an open sequence survives an unknown byte and can
    // still be finished.
    Note(EventCode::kUnknownCommand, d.index, c);
    return;
  }

  // Whatever sequence was open ends here.
  if (c != kCmdReset) {
    switch (d.phase) {
      case Phase::kAddress:
        if (d.address_cycles != 0) {
          Note(EventCode::kAddressCycles, d.index, c, "address left incomplete");
        } else if (d.command != kCmdRead && d.command != kCmdReadSpare) {
          Note(EventCode::kSequenceAbandoned, d.index, c);
        }
        break;
      case Phase::kConfirm:
        if (d.command == kCmdRead) {
          Note(EventCode::kReadWithoutConfirm, d.index, c);
        } else {
          Note(EventCode::kSequenceAbandoned, d.index, c);
        }
        break;
      case Phase::kDataIn:
        Note(EventCode::kSequenceAbandoned, d.index, c, "program without its confirm");
        break;
      default:
        break;
    }
  }
  d.ce_high_mid = false;
  d.address_cycles = 0;

  const uint32_t style = config_.geometry.ale_style;
  switch (c) {
    case kCmdReset:
      ++counters_.commands[static_cast<unsigned>(CommandKind::kReset)];
      DoReset(d);
      return;
    case kCmdStatus:
      ++counters_.commands[static_cast<unsigned>(CommandKind::kStatus)];
      // Saved only from an output phase, so polling the status twice in a row does not overwrite
      // the phase to return to with the status phase itself.
      if (d.phase == Phase::kDataOut || d.phase == Phase::kIdOut) d.resume = d.phase;
      d.phase = Phase::kStatusOut;
      return;
    case kCmdReadId:
      ++counters_.commands[static_cast<unsigned>(CommandKind::kReadId)];
      d.command = c;
      d.address_needed = 1;
      d.phase = Phase::kAddress;
      return;
    case kCmdErase:
      d.command = c;
      // An erase takes a row but no column, so it needs fewer cycles than a read or a program.
      d.address_needed = static_cast<uint8_t>(RowCycles(style));
      d.phase = Phase::kAddress;
      return;
    default:  // READ from the main area or from the spare, PROGRAM
      if (d.phase == Phase::kDataOut) d.resume = Phase::kDataOut;
      d.command = c;
      d.address_needed = static_cast<uint8_t>(ColumnCycles(style) + RowCycles(style));
      d.phase = Phase::kAddress;
      return;
  }
}

// Splits a row into block and page and checks the block against the die's range, whose last block
// is included. With 64 pages per block, row 130 is page 2 of block 2. On a die with blocks 2048 to
// 4095 that is chip block 2050 when rows count from the die's start, and is refused when they
// count over the whole chip. On false, block is not set.
bool Chip::DecodeRow(const Die& d, uint32_t row, uint32_t& block, uint32_t& page) {
  const Geometry& g = config_.geometry;
  const DieConfig& dc = config_.dies[d.index];
  page = row % g.pages_per_block;
  const uint32_t b = row / g.pages_per_block;
  if (config_.rows_from_die_start) {
    if (b > dc.last_block - dc.first_block) return false;
    block = dc.first_block + b;
  } else {
    if (b < dc.first_block || b > dc.last_block) return false;
    block = b;
  }
  return true;
}

void Chip::AddressCycle(Die& d, uint8_t value) {
  Log(CycleKind::kAddress, d.index, value);
  if (Busy(d)) {
    Note(EventCode::kCommandWhileBusy, d.index, value, "address");
    return;
  }
  if (d.phase != Phase::kAddress) {
    Note(EventCode::kAddressCycles, d.index, value,
         d.phase == Phase::kConfirm || d.phase == Phase::kDataIn ? "more cycles than the style has"
                                                                 : "address outside a command");
    return;
  }
  if (d.ce_high_mid) Note(EventCode::kCeHighMidSequence, d.index, value);
  d.ce_high_mid = false;
  d.address[d.address_cycles++] = value;
  // Until the last byte is in, cycles are only collected; decoding and the change of phase happen
  // on the final one.
  if (d.address_cycles < d.address_needed) return;

  d.address_cycles = 0;
  if (d.command == kCmdReadId) {
    if (value != 0x00) Note(EventCode::kReadIdAddress, d.index, value);
    d.id_index = 0;
    d.phase = Phase::kIdOut;
    return;
  }

  const Geometry& g = config_.geometry;
  const bool row_only = d.command == kCmdErase;
  const uint32_t cc = row_only ? 0 : ColumnCycles(g.ale_style);
  const uint32_t rc = RowCycles(g.ale_style);
  uint32_t column = 0;
  // Column bytes come first, then row bytes, each with the low byte first. With two column and two
  // row cycles, 05 00 82 00 is column 5 and row 130.
  for (uint32_t i = 0; i < cc; ++i) column |= uint32_t{d.address[i]} << (8 * i);
  uint32_t row = 0;
  for (uint32_t i = 0; i < rc; ++i) row |= uint32_t{d.address[cc + i]} << (8 * i);

  // An address outside the die is one violation; the rest of its sequence is taken
  // and does nothing.
  d.otp_target = false;
  d.void_target = false;
  // Erase keeps the normal row decoding in OTP mode, because StartErase refuses it there anyway.
  if (d.otp_mode && !row_only) {
    const OtpConfig& o = config_.otp;
    const uint32_t first = o.block * g.pages_per_block + o.first_page;
    // The first comparison keeps the unsigned difference from wrapping. With the OTP area at block
    // 0, first page 2 and 10 pages, row 5 gives index 3, and rows 1 and 12 are refused.
    if (row < first || row - first >= o.pages) {
      Note(EventCode::kAddressOutOfRange, d.index, value, "row outside the OTP pages");
      d.void_target = true;
    } else {
      d.otp_target = true;
      d.otp_index = row - first;
      d.block = o.block;
      d.page = o.first_page + d.otp_index;
    }
  } else if (!DecodeRow(d, row, d.block, d.page)) {
    // A die reset reads block 0 on every die, whatever die its rows count over.
    Note(d.command == kCmdRead ? EventCode::kReadOutsideDie : EventCode::kAddressOutOfRange, d.index, value);
    d.void_target = true;
  }
  if (d.void_target) {
    d.block = 0;
    // The newest entry is the one this very cycle logged, so the decoded place is attached to the
    // last address byte. Void addresses get none.
    d.page = 0;
  } else if (!log_.empty() && log_limit_ != 0) {
    LogEntry& e = log_.back();
    e.block = d.block;
    e.page = d.page;
    if (!row_only) e.column = column;
  }

  switch (d.command) {
    case kCmdErase:
      d.phase = Phase::kConfirm;
      return;
    case kCmdProgram:
      // The register starts as all ones, and programming ANDs it into the cells, so words the
      // module does not send leave their cells as they are.
      std::fill(d.reg.begin(), d.reg.end(), data_mask_);
      d.column = column;
      d.phase = Phase::kDataIn;
      return;
    default: {
      // A spare read counts its column from the start of the spare area: with 256 main words,
      // column 3 is word 259 of the page.
      d.column = d.command == kCmdReadSpare ? g.main_words + column : column;
      const bool confirm = d.otp_mode ? config_.otp.read_needs_confirm : g.two_cycle_read;
      if (confirm) {
        d.phase = Phase::kConfirm;
      } else {
        // Without a confirm cycle, the last address byte itself starts the read.
        StartRead(d);
      }
      return;
    }
  }
}

// Ends a sequence whose address was outside the die before it is counted, made busy or able to
// touch FAIL. The address was already noted, so nothing is noted again. As resume is cleared too,
// output from before cannot be picked up afterwards.
bool Chip::DropVoid(Die& d) {
  if (!d.void_target) return false;
  d.void_target = false;
  d.phase = Phase::kIdle;
  d.resume = Phase::kIdle;
  return true;
}

// The whole time is added up front, and CutBusy takes back what a reset or power change saves. A
// stuck die gets no end time, so CheckStuckBusy has to run before this.
void Chip::StartBusy(Die& d, Nanos dt) {
  if (d.stuck) return;
  d.busy_until = clock::Now() + dt;
  counters_.busy_ns += dt;
}

// Each matching slow fault with turns left multiplies the time, so factors of 2 and 3 turn 200 ns
// into 1200 ns. A fault tied to a block does not match a command without one, such as a reset or
// an OTP read. Turns are spent even when the die is stuck, because callers evaluate this before
// StartBusy looks.
Nanos Chip::Timed(const Die& d, CommandKind kind, std::optional<uint32_t> block, Nanos base) {
  Nanos t = base;
  for (ActiveFault& a : faults_) {
    const Fault& f = a.fault;
    if (f.kind != FaultKind::kSlow || f.command != kind) continue;
    if (f.die && *f.die != d.index) continue;
    if (f.block && (!block || *f.block != *block)) continue;
    if (a.Spent()) continue;
    ++a.used;
    t *= f.factor;
  }
  return t;
}

bool Chip::CheckStuckBusy(Die& d, CommandKind kind, std::optional<uint32_t> block) {
  for (ActiveFault& a : faults_) {
    const Fault& f = a.fault;
    if (f.kind != FaultKind::kStuckBusy || f.command != kind) continue;
    if (f.die && *f.die != d.index) continue;
    if (f.block && (!block || *f.block != *block)) continue;
    // seen rises only for commands that passed the filters above, so with from_nth at 3 the first
    // two matching commands finish normally and the third sticks. A reset does not clear stuck;
    // SetPower does.
    if (a.Spent() || ++a.seen < f.from_nth) continue;
    ++a.used;
    d.stuck = true;
  }
  return d.stuck;
}

// Spends one turn of the first fault that matches and stops, so two faults on one place take
// effect one after the other. The page counts only for programs, since an erase covers the whole
// block. Faults of the kinds asked for here must name a block, as it is read without a test.
bool Chip::TakeFault(FaultKind kind, uint32_t block, uint32_t page) {
  for (ActiveFault& a : faults_) {
    const Fault& f = a.fault;
    if (f.kind != kind || *f.block != block) continue;
    if (kind == FaultKind::kProgramFail && f.page != page) continue;
    if (a.Spent()) continue;
    ++a.used;
    return true;
  }
  return false;
}

// Loads the register at once and enters the output phase straight away; the busy time is what
// keeps DataOut from handing the words over too early. The register is a copy, so later changes to
// the cells do not show until the next read.
void Chip::StartRead(Die& d) {
  if (DropVoid(d)) return;
  ++counters_.commands[static_cast<unsigned>(CommandKind::kRead)];
  ++counters_.pages_read;
  if (d.otp_target) {
    const std::vector<uint16_t>& o = d.otp[d.otp_index];
    if (o.empty()) {
      std::fill(d.reg.begin(), d.reg.end(), data_mask_);
    } else {
      d.reg = o;
    }
  } else {
    const PageStore::Page* p = pages_[d.block * config_.geometry.pages_per_block + d.page];
    if (p == nullptr) {
      std::fill(d.reg.begin(), d.reg.end(), data_mask_);
    } else {
      Decode(p->Bytes(), d.reg);
    }
    // Flips change the register and never the cells, so a fault whose turns have run out leaves
    // the page reading correctly. OTP reads are not flipped.
    if (has_flips_) ApplyFlips(d.block, d.page, d.reg);
  }
  d.phase = Phase::kDataOut;
  d.resume = Phase::kDataOut;
  // OTP pages are not part of the block array for faults, so block-bound faults pass them by.
  const std::optional<uint32_t> block = d.otp_target ? std::nullopt : std::optional<uint32_t>(d.block);
  CheckStuckBusy(d, CommandKind::kRead, block);
  StartBusy(d, Timed(d, CommandKind::kRead, block, config_.timings.t_r));
}

// What a program and an erase share before they touch the cells: false when the
// command does not run (a void address, WP#).
bool Chip::BeginWrite(Die& d, CommandKind kind) {
  if (DropVoid(d)) return false;
  // A write-protected command still counts as issued, but callers raise their page and block
  // counters only after this returns true. FAIL is cleared before the protection test, which may
  // set it again.
  ++counters_.commands[static_cast<unsigned>(kind)];
  d.phase = Phase::kIdle;
  d.resume = Phase::kIdle;
  d.fail = false;
  return !RefusedByWp(d);
}

void Chip::StartProgram(Die& d) {
  if (!BeginWrite(d, CommandKind::kProgram)) return;
  ++counters_.pages_programmed;
  const uint32_t ppb = config_.geometry.pages_per_block;
  std::optional<uint32_t> block;
  if (d.otp_target) {
    // An OTP page takes one program. A second one leaves its contents alone and reports FAIL,
    // though the die still goes busy.
    if (d.otp_programmed[d.otp_index]) {
      Note(EventCode::kOtpProgramTwice, d.index, config_.otp.program_confirm);
      d.fail = true;
    } else {
      d.otp[d.otp_index] = d.reg;
      d.otp_programmed[d.otp_index] = true;
    }
  } else {
    block = d.block;
    // A failing program leaves the cells and the page's program count as they were, but still
    // counts towards the block's programs below.
    if (TakeFault(FaultKind::kProgramFail, d.block, d.page)) {
      d.fail = true;
    } else {
      const uint32_t index = d.block * ppb + d.page;
      std::vector<uint16_t> cells = CellWords(d.block, d.page);
      // Programming can only turn ones into zeros, hence the AND: cells of 0xF0F0 programmed with
      // 0xFF00 become 0xF000. Getting ones back takes an erase.
      for (uint32_t i = 0; i < page_words_; ++i) cells[i] &= d.reg[i];
      if (programs_[index] != 0) Note(EventCode::kReprogram, d.index, kCmdProgramConfirm);
      SetCells(d.block, d.page, cells);
      // Stops at 255 instead of wrapping to 0, which would make a much-programmed page look
      // freshly erased.
      if (programs_[index] != 0xFF) ++programs_[index];
    }
    // Runs after the cells are written, so a mark that appears on this program ends up on top of
    // the new data.
    BlockEvent(MarkTrigger::kNthProgram, d.block, ++block_programs_[d.block]);
  }
  CheckStuckBusy(d, CommandKind::kProgram, block);
  StartBusy(d, Timed(d, CommandKind::kProgram, block, config_.timings.t_prog));
}

void Chip::StartErase(Die& d) {
  if (!BeginWrite(d, CommandKind::kErase)) return;
  ++counters_.blocks_erased;
  if (d.otp_mode) {
    Note(EventCode::kOtpNotErasable, d.index, kCmdEraseConfirm);
    d.fail = true;
  } else if (TakeFault(FaultKind::kEraseFail, d.block, 0)) {
    d.fail = true;
  } else {
    const uint32_t ppb = config_.geometry.pages_per_block;
    for (uint32_t p = 0; p < ppb; ++p) {
      const uint32_t index = d.block * ppb + p;
      store_->Release(pages_[index]);
      pages_[index] = nullptr;
      programs_[index] = 0;
    }
    if (has_stuck_bits_) {
      // Dropping the pages also dropped the effect of stuck bits, so each page is written again
      // through SetCells to bring them back into the erased block.
      for (uint32_t p = 0; p < ppb; ++p) SetCells(d.block, p, CellWords(d.block, p));
    }
    BlockEvent(MarkTrigger::kNthErase, d.block, ++block_erases_[d.block]);
  }
  CheckStuckBusy(d, CommandKind::kErase, d.block);
  StartBusy(d, Timed(d, CommandKind::kErase, d.block, config_.timings.t_bers));
}

// Busy ends now; the time not spent is not counted.
void Chip::CutBusy(Die& d) {
  const Nanos now = clock::Now();
  // For example, 700 ns started at 1000 and cut at 1200 were added as 700 and lose 500, leaving
  // the 200 that passed.
  if (now < d.busy_until) counters_.busy_ns -= d.busy_until - now;
  d.busy_until = now;
}

// What RESET and power leave: no sequence, no FAIL, out of OTP mode.
void Chip::ToIdle(Die& d) {
  d.fail = false;
  d.otp_mode = false;
  d.otp_enter_pos = 0;
  d.phase = Phase::kIdle;
  d.resume = Phase::kIdle;
  d.ce_high_mid = false;
  d.void_target = false;
}

void Chip::DoReset(Die& d) {
  // Has to come before CutBusy, which moves busy_until to now and would hide that the die was
  // busy. A stuck die is not noted, as resetting it is the expected attempt at recovery.
  if (!d.stuck && clock::Now() < d.busy_until) Note(EventCode::kResetWhileBusy, d.index, kCmdReset);
  CutBusy(d);
  ToIdle(d);
  CheckStuckBusy(d, CommandKind::kReset, std::nullopt);
  StartBusy(d, Timed(d, CommandKind::kReset, std::nullopt, config_.timings.t_rst));
}

// ---- faults ---------------------------------------------------------------------------

uint32_t Chip::InjectFault(const Fault& fault) {
  ValidateFault(config_, fault, "fault");
  faults_.emplace_back();
  ActiveFault& a = faults_.back();
  a.handle = next_fault_++;
  a.fault = fault;
  switch (fault.kind) {
    case FaultKind::kRandomFlips: {
      // The same seed gives the same distinct positions on every read and every host.
      const uint32_t width = config_.geometry.bus_width;
      const uint32_t total = page_words_ * width;
      std::vector<bool> taken(total, false);
      uint64_t state = fault.seed;
      // Positions already taken are drawn again, so the loop needs bits to be no more than the
      // page's bit count to end. A position numbers bits across the page: on a 16-bit bus, 37 is
      // bit 5 of word 2.
      while (a.flips.size() < fault.bits) {
        const auto pos = static_cast<uint32_t>(SplitMix(state) % total);
        if (taken[pos]) continue;
        taken[pos] = true;
        a.flips.push_back(pos);
      }
      has_flips_ = true;
      break;
    }
    case FaultKind::kBitFlip:
      has_flips_ = true;
      break;
    case FaultKind::kStuckAt0:
    case FaultKind::kStuckAt1:
      // The flag must be set before SetCells, which applies stuck bits only when it is. Writing
      // the page back to itself makes the bit show at once and not just after the next program.
      has_stuck_bits_ = true;
      SetCells(*fault.block, fault.page, CellWords(*fault.block, fault.page));
      break;
    case FaultKind::kAbsent:
      absent_ = true;
      Reselect();
      break;
    default:
      break;
  }
  return a.handle;
}

void Chip::RemoveFault(uint32_t handle) {
  faults_.erase(std::remove_if(faults_.begin(), faults_.end(), [&](const ActiveFault& a) { return a.handle == handle; }),
                faults_.end());
  // The flags are shortcuts over the list, so they are worked out again from the faults that
  // remain; another fault of the same kind may still need them. Cells that a stuck bit changed
  // keep their stored value until they are written or erased.
  has_flips_ = has_stuck_bits_ = absent_ = false;
  for (const ActiveFault& a : faults_) {
    const FaultKind k = a.fault.kind;
    has_flips_ |= k == FaultKind::kBitFlip || k == FaultKind::kRandomFlips;
    has_stuck_bits_ |= k == FaultKind::kStuckAt0 || k == FaultKind::kStuckAt1;
    absent_ |= k == FaultKind::kAbsent;
  }
  Reselect();
}

// Marks already applied stay in the cells, and a die that is stuck stays so until power changes.
// Handles are not reused, as their counter goes on.
void Chip::ClearFaults() {
  faults_.clear();
  has_flips_ = has_stuck_bits_ = absent_ = false;
  Reselect();
}

void Chip::TriggerMarks() {
  for (ActiveFault& a : faults_) {
    if (a.fault.kind == FaultKind::kMarkAppears && a.fault.trigger == MarkTrigger::kOnDemand && !a.done) {
      ApplyMark(a.fault.mark);
      a.done = true;
    }
  }
}

void Chip::BlockEvent(MarkTrigger trigger, uint32_t block, uint64_t nth) {
  for (ActiveFault& a : faults_) {
    // nth is the block's count just after the command, and it must equal from_nth. A fault for
    // erase 5 that is injected when the block has seen 7 never fires.
    const Fault& f = a.fault;
    if (f.kind == FaultKind::kMarkAppears && f.trigger == trigger && !a.done && f.mark.block == block &&
        f.from_nth == nth) {
      ApplyMark(f.mark);
      a.done = true;
    }
  }
}

// A mark is ANDed in like a program, so it can clear bits but not set them; the half it does not
// cover is ANDed with ones. From 0xFFFF, a high-byte mark of 0x00 leaves 0x00FF and a low-byte
// mark of 0xF0 leaves 0xFFF0. The page's program count does not change.
void Chip::ApplyMark(const Mark& m) {
  std::vector<uint16_t> cells = CellWords(m.block, m.page);
  uint16_t& w = cells[config_.geometry.main_words + m.spare_word];
  switch (m.width) {
    case MarkWidth::kWord:
      w &= static_cast<uint16_t>(m.value & data_mask_);
      break;
    case MarkWidth::kHighByte:
      w &= static_cast<uint16_t>((m.value & 0xFF) << 8 | 0x00FF);
      break;
    case MarkWidth::kLowByte:
      w &= static_cast<uint16_t>(0xFF00 | (m.value & 0xFF));
      break;
  }
  SetCells(m.block, m.page, cells);
}

void Chip::ApplyFlips(uint32_t block, uint32_t page, std::vector<uint16_t>& words) {
  const uint32_t width = config_.geometry.bus_width;
  for (ActiveFault& a : faults_) {
    const Fault& f = a.fault;
    if ((f.kind != FaultKind::kBitFlip && f.kind != FaultKind::kRandomFlips) || *f.block != block || f.page != page) {
      continue;
    }
    if (a.Spent()) continue;
    // One turn per read of the page, whatever number of bits the fault flips.
    ++a.used;
    if (f.kind == FaultKind::kBitFlip) {
      // Flips are XORed, so two faults on the same bit cancel each other.
      words[f.word] ^= static_cast<uint16_t>(1u << f.bit);
      continue;
    }
    for (uint32_t pos : a.flips) words[pos / width] ^= static_cast<uint16_t>(1u << (pos % width));
  }
}

// Applied whenever cells are stored, so later reads need no check. If two faults hold the same bit
// at different values, the later one in the list wins.
void Chip::ApplyStuck(uint32_t block, uint32_t page, std::vector<uint16_t>& words) const {
  for (const ActiveFault& a : faults_) {
    const Fault& f = a.fault;
    if (f.kind != FaultKind::kStuckAt0 && f.kind != FaultKind::kStuckAt1) continue;
    if (*f.block != block || f.page != page) continue;
    const uint16_t bit = static_cast<uint16_t>(1u << f.bit);
    if (f.kind == FaultKind::kStuckAt0) {
      words[f.word] &= static_cast<uint16_t>(~bit);
    } else {
      words[f.word] |= bit;
    }
  }
}

// ---- cells ----------------------------------------------------------------------------

void Chip::Encode(const std::vector<uint16_t>& words, std::vector<uint8_t>& bytes) const {
  bytes.resize(page_bytes_);
  if (config_.geometry.bus_width == 8) {
    for (uint32_t i = 0; i < page_words_; ++i) bytes[i] = static_cast<uint8_t>(words[i]);
  } else {
    for (uint32_t i = 0; i < page_words_; ++i) {
      // 16-bit words are stored high byte first, so 0x1234 becomes 12 34. Decode must mirror this,
      // and dumps carry the same byte order because they write these bytes as they are.
      bytes[2 * i] = static_cast<uint8_t>(words[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(words[i]);
    }
  }
}

void Chip::Decode(const uint8_t* bytes, std::vector<uint16_t>& words) const {
  words.resize(page_words_);
  if (config_.geometry.bus_width == 8) {
    for (uint32_t i = 0; i < page_words_; ++i) words[i] = bytes[i];
  } else {
    for (uint32_t i = 0; i < page_words_; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  }
}

std::vector<uint16_t> Chip::CellWords(uint32_t block, uint32_t page) const {
  std::vector<uint16_t> words;
  const PageStore::Page* p = pages_[block * config_.geometry.pages_per_block + page];
  if (p == nullptr) {
    words.assign(page_words_, data_mask_);
  } else {
    Decode(p->Bytes(), words);
  }
  return words;
}

// The single way programs, marks and pokes change a page, so stuck bits are applied here for all
// of them. It does not touch the program count, which callers keep. The scratch buffer is shared
// between calls.
void Chip::SetCells(uint32_t block, uint32_t page, const std::vector<uint16_t>& words) {
  const uint32_t index = block * config_.geometry.pages_per_block + page;
  if (has_stuck_bits_) {
    std::vector<uint16_t> stuck = words;
    ApplyStuck(block, page, stuck);
    Encode(stuck, scratch_bytes_);
  } else {
    Encode(words, scratch_bytes_);
  }
  // The new page is obtained before the old one is released, so if that throws, the table still
  // holds a valid entry.
  const PageStore::Page* next = store_->Intern(scratch_bytes_.data(), page_bytes_);
  store_->Release(pages_[index]);
  pages_[index] = next;
}

void Chip::CheckPlace(uint32_t block, uint32_t page, const char* what) const {
  if (block >= config_.geometry.blocks) RefuseView(std::string(what) + ".block", block, "is past the last block");
  if (page >= config_.geometry.pages_per_block) RefuseView(std::string(what) + ".page", page, "is past the last page");
}

// ---- direct view ----------------------------------------------------------------------

std::vector<uint16_t> Chip::PeekPage(uint32_t block, uint32_t page) const {
  CheckPlace(block, page, "page");
  return CellWords(block, page);
}

// Writes the cells directly, without busy time, write protection or the AND of a program, so it
// can also turn zeros into ones. The program count stays as it was, but stuck bits still hold.
void Chip::PokePage(uint32_t block, uint32_t page, const std::vector<uint16_t>& words) {
  CheckPlace(block, page, "page");
  if (words.size() != page_words_) RefuseView("words", words.size(), "is not the page's word count");
  std::vector<uint16_t> w = words;
  for (uint16_t& x : w) x &= data_mask_;
  SetCells(block, page, w);
}

std::vector<uint16_t> Chip::PeekOtp(uint32_t die, uint32_t index) const {
  if (die >= dies_.size()) RefuseView("die", die, "is past the last die");
  if (index >= config_.otp.pages) RefuseView("otp index", index, "is past the OTP pages");
  const std::vector<uint16_t>& o = dies_[die].otp[index];
  return o.empty() ? std::vector<uint16_t>(page_words_, data_mask_) : o;
}

void Chip::PokeOtp(uint32_t die, uint32_t index, const std::vector<uint16_t>& words) {
  if (die >= dies_.size()) RefuseView("die", die, "is past the last die");
  if (index >= config_.otp.pages) RefuseView("otp index", index, "is past the OTP pages");
  if (words.size() != page_words_) RefuseView("words", words.size(), "is not the page's word count");
  std::vector<uint16_t> w = words;
  for (uint16_t& x : w) x &= data_mask_;
  // An all-ones page is stored as empty and not programmed, so the module can still program it
  // once. Any other contents make the next program of that page fail.
  const bool erased = std::all_of(w.begin(), w.end(), [&](uint16_t x) { return x == data_mask_; });
  dies_[die].otp[index] = erased ? std::vector<uint16_t>{} : w;
  dies_[die].otp_programmed[index] = !erased;
}

// Looks at the page table only, where an erased page has a null entry, so no page contents are
// compared.
bool Chip::BlockErased(uint32_t block) const {
  if (block >= config_.geometry.blocks) RefuseView("block", block, "is past the last block");
  const uint32_t ppb = config_.geometry.pages_per_block;
  for (uint32_t p = 0; p < ppb; ++p) {
    if (pages_[block * ppb + p] != nullptr) return false;
  }
  return true;
}

// ---- dump -----------------------------------------------------------------------------

void Chip::SaveDump(std::ostream& out, std::optional<uint32_t> blocks) const {
  // A block count past the chip's size is cut down to it. Pages go out in order, main and spare
  // together, with erased ones written as 0xFF; OTP pages are not included.
  const uint32_t n = blocks ? std::min(*blocks, config_.geometry.blocks) : config_.geometry.blocks;
  const uint32_t pages = n * config_.geometry.pages_per_block;
  const std::vector<char> ones(page_bytes_, static_cast<char>(0xFF));
  for (uint32_t i = 0; i < pages; ++i) {
    const PageStore::Page* p = pages_[i];
    out.write(p == nullptr ? ones.data() : reinterpret_cast<const char*>(p->Bytes()), page_bytes_);
  }
}

void Chip::LoadDump(std::istream& in) {
  const uint32_t ppb = config_.geometry.pages_per_block;
  // The whole dump is gathered here first, so a stream of the wrong size throws with the chip's
  // cells unchanged, once the references taken so far are given back.
  std::vector<const PageStore::Page*> loaded;
  std::vector<uint8_t> page(page_bytes_);
  auto release = [&] {
    for (const PageStore::Page* p : loaded) store_->Release(p);
  };
  for (;;) {
    in.read(reinterpret_cast<char*>(page.data()), page_bytes_);
    const std::streamsize got = in.gcount();
    if (got == 0) break;
    // A short read means the dump ends inside a page, and any bytes after the last page mean it is
    // too large. The size in the message counts only what was read up to then.
    if (static_cast<uint32_t>(got) != page_bytes_ || loaded.size() == total_pages_) {
      const uint64_t size = uint64_t{loaded.size()} * page_bytes_ + static_cast<uint64_t>(got);
      release();
      RefuseView("dump", size,
                 loaded.size() == total_pages_ ? "bytes: larger than the chip" : "bytes: not whole blocks");
    }
    if (has_stuck_bits_) {
      // Cells with stuck bits cannot hold the dump's value there either.
      std::vector<uint16_t> words;
      Decode(page.data(), words);
      const uint32_t index = static_cast<uint32_t>(loaded.size());
      ApplyStuck(index / ppb, index % ppb, words);
      Encode(words, page);
    }
    loaded.push_back(store_->Intern(page.data(), page_bytes_));
  }
  if (loaded.size() % ppb != 0) {
    const uint64_t size = uint64_t{loaded.size()} * page_bytes_;
    release();
    RefuseView("dump", size, "bytes: not whole blocks");
  }
  for (uint32_t i = 0; i < total_pages_; ++i) {
    store_->Release(pages_[i]);
    // The references move from loaded into the table, so they are not released again. Pages beyond
    // a shorter dump become erased, and an empty stream erases the whole chip.
    pages_[i] = i < loaded.size() ? loaded[i] : nullptr;
    // The dump does not tell how often a page was programmed, so a page with an entry counts as
    // programmed once, and programming it again is noted.
    programs_[i] = pages_[i] != nullptr ? 1 : 0;
  }
  if (has_stuck_bits_) {
    // Pages from the dump had their stuck bits applied while loading; the erased remainder gets
    // them here.
    for (uint32_t i = static_cast<uint32_t>(loaded.size()); i < total_pages_; ++i) {
      SetCells(i / ppb, i % ppb, CellWords(i / ppb, i % ppb));
    }
  }
}

}  // namespace sim::nand
