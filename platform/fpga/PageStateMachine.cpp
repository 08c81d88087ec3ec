/*
 * Runs a page program or compare as a chain of events on the virtual clock, with at most one event
 * pending. A control register write reaches Start, which copies the set-up registers into run_;
 * from then on Fire carries out one step and schedules the next until the last step clears run_.
 * Results gather in failed_, compare_result_, bit_errors_ and records_, which the register read
 * hooks and the record memory expose. Processor accesses to the memories go through Find, and the
 * machine reads the same words through Cell, so a stuck cell shows to both.
 */
#include "fpga/PageStateMachine.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "nand/NandChip.h"

namespace sim {
namespace {

constexpr uint32_t kBusy = 0x1;
constexpr uint32_t kStartProgram = 0x100;
constexpr uint32_t kStartCompare = 0x200;
constexpr uint32_t kStartCompareAdd = 0x400;
constexpr uint32_t kStarts = kStartProgram | kStartCompare | kStartCompareAdd;
constexpr uint32_t kReset = 0x10000;
constexpr uint32_t kDataInput1 = 0x20000;

constexpr uint32_t kConfigReadConfirm = 0x10;
constexpr uint32_t kConfigVerifyAfter = 0x20;
constexpr uint32_t kConfig16Bit = 0x400;
constexpr uint32_t kLengthSecond = 0x20000000;
constexpr uint32_t kLengthField = 0xDFFF0000;  // bits 16-31 but the second-buffer bit

constexpr uint8_t kCmdRead = 0x00;
constexpr uint8_t kCmdReadConfirm = 0x30;
constexpr uint8_t kCmdProgram = 0x80;
constexpr uint8_t kCmdProgramConfirm = 0x10;
constexpr uint8_t kCmdStatus = 0x70;
constexpr uint16_t kStatusFail = 0x01;

constexpr uint32_t kStreamBytes = PageStateMachine::kStreamWords * 4;
// A byte offset: 0x1000 is word 1024, the middle of the 2048-word page buffer 0.
constexpr uint32_t kBuffer0SecondHalf = 0x1000;  // the second buffer below revision 4

bool Accelerated(uint32_t v) { return v == 0xF110 || v == 0xF111 || v == 0xF116 || v == 0xF112 || v == 0xF117; }
bool Streaming(uint32_t v) { return v == 0xF112 || v == 0xF117; }

// ns of `clocks` clocks of 48 MHz.
clock::Nanos Clocks48(uint64_t clocks) { return clocks * 1000 / 48; }

}  // namespace

// Registers and memories are set up on every version; present_ only decides whether a start bit
// does anything.
PageStateMachine::PageStateMachine(FpgaRegisters& regs, NandInterface& nand, const FpgaConfig& fpga)
    : regs_(regs),
      nand_(nand),
      version_(fpga.version),
      revision_(fpga.revision),
      present_(Accelerated(fpga.version)),
      streaming_(Streaming(fpga.version)),
      records_kept_(fpga.version == 0xF116 || fpga.version == 0xF117),
      buffer0_(kPageBufferWords),
      buffer1_(kPageBufferWords),
      slots_(2 * kSlotWords),
      records_(kRecordWords),
      stream_(kStreamWords) {
  // The table keeps raw data() pointers, so these vectors must never be resized. The stream buffer
  // is listed twice with one store: a write through either window shows in the other, and checks
  // that compare stores cover both. Find relies on the ring window being the last entry.
  const Memory memories[kMemories] = {
      {addr::kPageBuffer0, kPageBufferWords, &buffer0_, buffer0_.data(), true},
      {addr::kAddressSlots, 2 * kSlotWords, &slots_, slots_.data(), true},
      {addr::kPageBuffer1, kPageBufferWords, &buffer1_, buffer1_.data(), true},
      {addr::kBitErrorRecords, kRecordWords, &records_, records_.data(), false},
      {addr::kStreamBuffer, kStreamWords, &stream_, stream_.data(), true},
      {addr::kRingWindow, kStreamWords, &stream_, stream_.data(), true},
  };
  std::copy(std::begin(memories), std::end(memories), memories_);
  for (uint32_t i = 0; i + 1 < kMemories; ++i) {
    const Memory& m = memories_[i];
    // Rounds each memory up to whole 8 KiB blocks. The stream buffer has 4608 * 4 = 0x4800 bytes
    // and so takes three entries; blocks no memory covers stay null. The ring window is left out
    // because it lies outside this range.
    for (uint32_t b = 0; b < (m.words * 4 + 0x1FFF) / 0x2000; ++b) by_block_[((m.base - addr::kPageBuffer0) >> 13) + b] = &m;
  }
  // Sizes are rounded up to 256 bytes, so the 64 bytes of address slots map 256; Find still turns
  // down the surplus.
  for (const Memory& m : memories_) MapDevice(m.base, (m.words * 4 + 0xFF) & ~0xFFu, this, true);
  DefineRegisters();
  active_ = nand_.ActiveDuts();
  nand_.ShareBus(this);
}

// The pending event captures `this`, so it has to be cancelled before the object goes away.
PageStateMachine::~PageStateMachine() {
  nand_.ShareBus(nullptr);
  if (event_pending_) clock::Cancel(event_);
  UnmapDevice(this);
}

void PageStateMachine::DefineRegisters() {
  using namespace sm_reg;
  regs_.Define({kControl, Width::k32});
  regs_.OnWrite(kControl, [this](uint32_t before, uint32_t after) { ControlWritten(before, after); });
  regs_.OnRead(kControl, [this](uint32_t stored) { return ControlRead(stored); });
  regs_.Define({kConfig, Width::k32});
  regs_.Define({kLength, Width::k32});
  regs_.Define({kCompareResult, Width::k32, true});
  regs_.OnRead(kCompareResult, [this](uint32_t) { return compare_result_; });
  regs_.Define({kDataMask, Width::k32});
  regs_.OnWrite(kDataMask, [this](uint32_t, uint32_t v) { data_mask_ = v; });
  regs_.Define({kPinFlags, Width::k32});
  regs_.Define({kStrobeFlags, Width::k32});
  regs_.Define({kBitErrors, Width::k32, true});
  // Counts saturate at the field width. With 20 bit errors on DUT 1 alone this reads 0x1400 on a
  // version with records and 0xF0 on one without.
  regs_.OnRead(kBitErrors, [this](uint32_t) {
    uint32_t v = 0;
    for (uint32_t d = 0; d < 4; ++d)
      v |= records_kept_ ? std::min(bit_errors_[d], 255u) << (8 * d) : std::min(bit_errors_[d], 15u) << (4 * d);
    return v;
  });
  regs_.Define({kBusyWait, Width::k32});
  regs_.Define({kStreamOffset, Width::k32});
  regs_.Define({kStreamAddress, Width::k32});
  regs_.Define({kMassStorageControl, Width::k32});
}

void PageStateMachine::Note(const std::string& what) {
  char at[48];
  std::snprintf(at, sizeof at, "%llu ns: ", static_cast<unsigned long long>(clock::Now()));
  log_.push_back(at + what);
}

// ---- faults --------------------------------------------------------------------------

void PageStateMachine::StickBusy(bool on, bool survives_reset) {
  stuck_busy_ = on;
  stuck_survives_reset_ = on && survives_reset;
  if (!on) stuck_holds_ = false;
}

void PageStateMachine::StickCell(BusAddr a, uint32_t mask, bool high) {
  const Memory* m = Find(a, Width::k32);
  if (!m) return;
  const uint32_t index = (a - m->base) / 4;
  // Drops any earlier entry for the same word, so a word has at most one. The level is stored
  // already masked: with mask 0x0F a stored 0x12345678 reads 0x1234567F when stuck high and
  // 0x12345670 when stuck low.
  stuck_cells_.erase(std::remove_if(stuck_cells_.begin(), stuck_cells_.end(),
                                    [&](const StuckCell& c) { return c.store == m->store && c.index == index; }),
                     stuck_cells_.end());
  if (mask) stuck_cells_.push_back({m->store, index, mask, high ? mask : 0});
  has_stuck_cells_ = !stuck_cells_.empty();
}

// ---- control -------------------------------------------------------------------------

uint32_t PageStateMachine::ControlRead(uint32_t) const {
  // Worked out at the moment of the read, so a poll sees a chip turn ready before the machine's
  // next event. With DUT 0 failed and DUT 2 still busy in the wait step, the status part is 0x51.
  uint32_t busy = failed_;
  if (run_.step == Step::kWaitReady) {
    for (uint32_t d = 0; d < 4; ++d) {
      const nand::Chip* chip = nand_.ChipOf(d);
      if ((run_.waiting >> d & 1) && chip && !chip->Ready()) busy |= 1u << d;
    }
  }
  const bool running = Running() || stuck_holds_;
  return control_ | busy << 4 | (running ? kBusy : 0);
}

void PageStateMachine::ControlWritten(uint32_t, uint32_t after) {
  const uint32_t starts = after & kStarts;
  // Start bits and the low status byte are never stored, so software cannot write a status.
  control_ = after & ~(kStarts | 0xFFu);
  // Reset acts as a level and wins over start bits in the same write: nothing starts while it is
  // set, and each write that keeps it set clears the state again.
  if (control_ & kReset) {
    HoldReset();
    return;
  }
  if (!starts || !present_) return;
  if (std::popcount(starts) > 1) {
    Note("start with two start bits");
    return;
  }
  if (Running() || stuck_holds_) {
    Note("start while busy");
    return;
  }
  Start(starts == kStartProgram ? RunKind::kProgram : RunKind::kCompare, starts == kStartCompareAdd);
}

void PageStateMachine::HoldReset() {
  // A leftover event would call Fire on the cleared run, whose default step is kCommand. The chips
  // are sent nothing here and stay wherever the aborted run left them.
  if (event_pending_) clock::Cancel(event_);
  event_pending_ = false;
  run_ = Run{};
  if (!(keep_ & kKeepFailed)) failed_ = 0;
  if (!(keep_ & kKeepCompare)) compare_result_ = 0;
  if (!(keep_ & kKeepBitErrors)) ClearBitErrors();
  if (!stuck_survives_reset_) stuck_holds_ = false;
}

void PageStateMachine::ClearBitErrors() {
  std::fill(std::begin(bit_errors_), std::end(bit_errors_), 0u);
  std::fill(records_.begin(), records_.end(), 0u);
  record_count_ = 0;
}

// Breaches of protocol are only logged here; the run still goes ahead. Later register writes do
// not alter it, except the busy-poll delay, which StartWait reads when it gets there.
void PageStateMachine::Start(RunKind kind, bool add_to_results) {
  using namespace sm_reg;
  if (!streaming_ && !(control_ & kDataInput1)) Note("start without data input 1 on a version without streaming");
  if (data_mask_ == 0) Note("start with a zero data mask");
  const uint32_t config = regs_.Get(kConfig);
  const uint32_t length = regs_.Get(kLength);
  const bool x16 = (config & kConfig16Bit) != 0;
  // A streamed start (no data input 1) names its half by bit 29 alone.
  if ((length & kLengthSecond) && (control_ & kDataInput1)) {
    // The field the driver's geometry set-up computes; the streaming versions count as
    // revision 0 there.
    const bool new_layout = !streaming_ && revision_ >= 4;
    // The comparison leaves out bit 29 but includes bits 30 and 31. For an 8-bit bus in the new
    // layout the field is 0x4000, so a length register of 0x60000000 plus the word count passes.
    const uint32_t field = x16 ? (new_layout ? 0x1000 : 0x800) : (new_layout ? 0x4000 : 0x1000);
    if ((length & kLengthField) != ((field << 16) & kLengthField)) {
      char text[96];
      std::snprintf(text, sizeof text, "second-buffer field 0x%X, the geometry's is 0x%X",
                    static_cast<unsigned>((length & kLengthField) >> 16), static_cast<unsigned>(field));
      Note(text);
    }
  }

  run_ = Run{};
  run_.kind = kind;
  run_.verify_after = kind == RunKind::kProgram && (config & kConfigVerifyAfter) != 0;
  run_.read_confirm = (config & kConfigReadConfirm) != 0;
  run_.stuck = stuck_busy_;
  run_.duts = active_;
  run_.slot = (length & kLengthSecond) ? 1 : 0;
  run_.words = length & 0xFFFF;
  // At most 7, so the address index stays inside the 8-word slot.
  run_.cycles = config & 7;
  run_.bytes = x16 ? 2 : 1;
  run_.wait_states = (config >> 12) & 7;
  run_.mask = static_cast<uint16_t>(data_mask_);
  if (streaming_) {
    run_.buffer = &stream_;
    // The register counts bus words, the offset bytes: 10000 on a 16-bit bus gives 20000, which
    // wraps at 18432 to 1568.
    run_.offset = (regs_.Get(kStreamOffset) * run_.bytes) % kStreamBytes;
    run_.wraps = true;
  } else if (run_.slot == 0) {
    run_.buffer = &buffer0_;
  } else if (revision_ >= 4) {
    run_.buffer = &buffer1_;
  } else {
    run_.buffer = &buffer0_;
    run_.offset = kBuffer0SecondHalf;
  }
  // Only logged; BufferWord supplies all ones for the words past the end.
  if (!run_.wraps && run_.offset + run_.words * run_.bytes > run_.buffer->size() * 4) Note("length beyond the buffer");

  // An adding compare keeps failed_ too, so DUTs that failed earlier are left out of its wait and
  // its comparison.
  if (!add_to_results) {
    failed_ = 0;
    compare_result_ = 0;
    ClearBitErrors();
  }
  // The compare that follows a program under verify_after is part of the same run and is not
  // counted in compares_.
  ++(kind == RunKind::kProgram ? programs_ : compares_);
  Rebase(clock::Now());
  Schedule(Step::kCommand, After(1));
}

// ---- the run ---------------------------------------------------------------------------

clock::Nanos PageStateMachine::Cycles(uint64_t n) const {
  // Multiplies before dividing to keep the fractions: with one wait state a cycle is 3160 / 48 =
  // 65.8 ns, so three cycles give 197 ns rather than 3 * 65 = 195.
  return n * (kCycleNs * 48 + uint64_t{run_.wait_states} * 1000) / 48;
}

clock::Nanos PageStateMachine::After(uint64_t n) {
  // Counted from the last fixed point, so that fractions of a cycle do not add up.
  run_.cycles_since += n;
  return run_.base + Cycles(run_.cycles_since);
}

void PageStateMachine::Rebase(clock::Nanos at) {
  run_.base = at;
  run_.cycles_since = 0;
}

void PageStateMachine::Schedule(Step step, clock::Nanos at) {
  run_.step = step;
  event_ = clock::Schedule(at, [this] {
    // Cleared before Fire, because Fire usually schedules the next step and sets the flag again;
    // clearing it afterwards would hide that event from a reset or the destructor.
    event_pending_ = false;
    Fire();
  });
  event_pending_ = true;
}

// A burst moves all its data at the start of its step, and the time for its words is charged
// before the next step.
void PageStateMachine::Fire() {
  const clock::Nanos now = clock::Now();
  switch (run_.step) {
    case Step::kCommand:
      CommandCycle(run_.duts, run_.kind == RunKind::kProgram ? kCmdProgram : kCmdRead);
      run_.index = 0;
      if (run_.cycles > 0) {
        Schedule(Step::kAddress, After(1));
      } else {
        AfterAddress(now);
      }
      return;
    case Step::kAddress:
      AddressCycle(run_.index);
      if (++run_.index < run_.cycles) {
        Schedule(Step::kAddress, After(1));
      } else {
        AfterAddress(now);
      }
      return;
    case Step::kReadConfirm:
      CommandCycle(run_.duts, kCmdReadConfirm);
      StartWait(now);
      return;
    case Step::kData:
      DataBurst();
      Schedule(Step::kConfirm, After(run_.words));
      return;
    case Step::kConfirm:
      CommandCycle(run_.duts, kCmdProgramConfirm);
      StartWait(now);
      return;
    case Step::kWaitReady:
      WaitReady(now);
      return;
    case Step::kStatusCommand:
      // DUTs that timed out get no status command, and StatusRead skips them as well.
      CommandCycle(run_.duts & ~failed_, kCmdStatus);
      Schedule(Step::kStatusRead, After(1));
      return;
    case Step::kStatusRead:
      StatusRead();
      if (run_.verify_after) {
        run_.verify_after = false;
        // Changing the kind sends the same run through the read path, with the same slot, buffer
        // and DUTs.
        run_.kind = RunKind::kCompare;
        Schedule(Step::kCommand, After(1));
      } else {
        Schedule(Step::kDone, After(1));
      }
      return;
    case Step::kCompareData:
      CompareBurst();
      Schedule(Step::kDone, After(run_.words));
      return;
    case Step::kDone:
      // run_ is cleared in either case; stuck_holds_ alone then keeps bit 0 set and makes
      // ControlWritten refuse starts.
      if (run_.stuck) stuck_holds_ = true;
      run_ = Run{};
      return;
  }
}

void PageStateMachine::AfterAddress(clock::Nanos now) {
  if (run_.kind == RunKind::kProgram) {
    Schedule(Step::kData, After(1));
  } else if (run_.read_confirm) {
    Schedule(Step::kReadConfirm, After(1));
  } else {
    StartWait(now);
  }
}


void PageStateMachine::StartWait(clock::Nanos now) {
  run_.waiting = run_.duts & ~failed_;
  // The limit counts from the confirm or last address cycle, not from the end of the poll delay.
  run_.deadline = now + kBusyLimitNs;
  // The delay is a minimum: 480 clocks add 10000 ns to one NAND cycle, and a chip that is ready
  // later than that moves the check back further.
  const clock::Nanos first = After(1) + Clocks48(regs_.Get(sm_reg::kBusyWait));
  Schedule(Step::kWaitReady, std::max(first, NextReadyCheck()));
}

// Picks the latest ready time among the watched chips, so one event normally serves them all. It
// returns 0 when no chip is watched, which is why callers take a maximum with a time of their own.
clock::Nanos PageStateMachine::NextReadyCheck() const {
  clock::Nanos at = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    const nand::Chip* chip = nand_.ChipOf(d);
    if ((run_.waiting >> d & 1) && chip) at = std::max(at, chip->ReadyAt());
  }
  return std::min(at, run_.deadline);
}

void PageStateMachine::WaitReady(clock::Nanos now) {
  for (uint32_t d = 0; d < 4; ++d) {
    const nand::Chip* chip = nand_.ChipOf(d);
    // A DUT without a chip counts as ready here; in a program it fails later, at the status read.
    if (!chip || chip->Ready()) run_.waiting &= ~(1u << d);
  }
  if (run_.waiting != 0 && now < run_.deadline) {
    // At least 1 ns ahead, so that a chip still busy at its stated ready time cannot hold the
    // clock at one instant.
    Schedule(Step::kWaitReady, std::max(now + 1, NextReadyCheck()));
    return;
  }
  // A chip still busy at the limit is left failed.
  failed_ |= run_.waiting;
  run_.waiting = 0;
  // The wait is not part of the cycle count; without a new base the next step would be scheduled
  // in the past.
  Rebase(now);
  Schedule(run_.kind == RunKind::kProgram ? Step::kStatusCommand : Step::kCompareData, After(1));
}

void PageStateMachine::CommandCycle(uint32_t duts, uint8_t value) {
  for (uint32_t d = 0; d < 4; ++d) {
    nand::Chip* chip = nand_.ChipOf(d);
    if ((duts >> d & 1) && chip) chip->Write(true, false, value);
  }
}

void PageStateMachine::AddressCycle(uint32_t i) {
  // Each DUT gets its own byte of the word: 0x44332211 sends 0x11 to DUT 0 and 0x44 to DUT 3. The
  // slot is read as the cycle is driven, not at the start of the run.
  const uint32_t word = i < kSlotWords ? Cell(slots_, run_.slot * kSlotWords + i) : 0;
  for (uint32_t d = 0; d < 4; ++d) {
    nand::Chip* chip = nand_.ChipOf(d);
    if ((run_.duts >> d & 1) && chip) chip->Write(false, true, static_cast<uint16_t>((word >> (8 * d)) & 0xFF));
  }
}

uint16_t PageStateMachine::BufferWord(uint32_t k) const {
  uint32_t p = run_.offset + k * run_.bytes;
  if (run_.wraps) {
    p %= kStreamBytes;
  } else if (p + run_.bytes > run_.buffer->size() * 4) {
    return 0xFFFF;
  }
  const uint32_t cell = Cell(*run_.buffer, p / 4);
  // The lowest address is the highest byte. From a cell of 0x11223344, byte 1 is 0x22 (shift 16)
  // and 16-bit word 1 is 0x3344 (shift 0). Offsets on a 16-bit bus are even, so a bus word never
  // straddles two cells.
  const unsigned shift = (4 - run_.bytes - p % 4) * 8;
  return static_cast<uint16_t>((cell >> shift) & (run_.bytes == 1 ? 0xFFu : 0xFFFFu));
}

void PageStateMachine::DataBurst() {
  std::vector<uint16_t> data(run_.words);
  // Every chip receives the same page, and bits outside the data mask go out as 0.
  for (uint32_t k = 0; k < run_.words; ++k) data[k] = static_cast<uint16_t>(BufferWord(k) & run_.mask);
  for (uint32_t d = 0; d < 4; ++d) {
    nand::Chip* chip = nand_.ChipOf(d);
    if ((run_.duts >> d & 1) && chip) chip->WriteBurst(data.data(), data.size());
  }
}

void PageStateMachine::StatusRead() {
  for (uint32_t d = 0; d < 4; ++d) {
    const uint32_t bit = 1u << d;
    if (!(run_.duts & bit) || (failed_ & bit)) continue;
    nand::Chip* chip = nand_.ChipOf(d);
    // A missing chip reads as all ones, which has the fail bit set, so an active DUT without a
    // chip ends up failed.
    const uint16_t status = chip ? chip->Read(false, false) : uint16_t{0xFFFF};
    if (status & kStatusFail) failed_ |= bit;
  }
}

void PageStateMachine::CompareBurst() {
  const uint32_t n = run_.words;
  const uint16_t care = static_cast<uint16_t>(run_.mask & ~nand_.CompareMask());
  std::vector<uint16_t> expected(n);
  for (uint32_t k = 0; k < n; ++k) expected[k] = BufferWord(k);
  std::vector<uint16_t> got[4];
  // A failed DUT is not compared, so its compare result bit gains nothing here; the failure shows
  // only in the control register.
  const uint32_t duts = run_.duts & ~failed_;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(duts >> d & 1)) continue;
    // Without a chip the data stays all ones and mismatches wherever a compared bit of the page is
    // 0.
    got[d].assign(n, 0xFFFF);
    if (nand::Chip* chip = nand_.ChipOf(d)) chip->ReadBurst(got[d].data(), n);
  }
  uint32_t mismatch = 0;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t record = 0;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(duts >> d & 1)) continue;
      const uint32_t bits = static_cast<uint32_t>(std::popcount(static_cast<uint16_t>((got[d][k] ^ expected[k]) & care)));
      if (!bits) continue;
      mismatch |= 1u << d;
      bit_errors_[d] += bits;
      // Two wrong bits on DUT 1 at word 5 make the record 0x00050020.
      record |= std::min(bits, 15u) << (4 * d);
    }
    // Recording stops at 255 entries, while bit_errors_ goes on counting.
    if (record && records_kept_ && record_count_ < kMaxRecords) records_[record_count_++] = record | k << 16;
  }
  // The OR keeps earlier mismatches for an adding compare; other starts have already cleared them.
  compare_result_ = forced_result_ ? forced_result_ : (compare_result_ | mismatch);
}

// ---- memories ------------------------------------------------------------------------

const PageStateMachine::Memory* PageStateMachine::Find(BusAddr a, Width w) const {
  if (w != Width::k32 || (a & 3)) return nullptr;
  // The FPGA's memories sit in 8 KiB blocks from B+0x10000; the ring window elsewhere.
  const Memory* m = a - addr::kPageBuffer0 < 0x10000 ? by_block_[(a - addr::kPageBuffer0) >> 13]
                                                     : &memories_[kMemories - 1];
  // Refuses the rest of a block behind a short memory, such as the space after the 16 slot words.
  return m && a - m->base < m->words * 4 ? m : nullptr;
}

uint32_t PageStateMachine::Cell(const std::vector<uint32_t>& store, uint32_t index) const {
  // The store keeps what was written and the fault is applied on each read, so mending a cell
  // brings the stored bits back.
  uint32_t v = store[index];
  if (stuck_cells_.empty()) return v;
  for (const StuckCell& c : stuck_cells_)
    if (c.store == &store && c.index == index) v = (v & ~c.mask) | c.level;
  return v;
}

bool PageStateMachine::InUse(const Memory& m, uint32_t index) const {
  if (!Running()) return false;
  if (m.store == &slots_) return index / kSlotWords == run_.slot;
  if (m.store != run_.buffer) return false;
  const uint32_t bytes = run_.words * run_.bytes;
  const uint32_t size = static_cast<uint32_t>(m.store->size() * 4);
  const uint32_t at = index * 4;
  // Tests whether the 4-byte word overlaps the page. With offset 4096 and 2112 bytes, words 1024
  // to 1551 are in use.
  if (!run_.wraps) return at + 4 > run_.offset && at < run_.offset + bytes;
  // Measures the distance forward from the page's start around the ring. With offset 18000 and
  // 2000 bytes, word 0 is 432 bytes on and so in use, while word 400 is 2032 on and free.
  return (at + size - run_.offset) % size < bytes;
}

uint32_t PageStateMachine::PeekWord(BusAddr a) const {
  const Memory* m = Find(a, Width::k32);
  return m ? Cell(*m->store, (a - m->base) / 4) : 0;
}

void PageStateMachine::PokeWord(BusAddr a, uint32_t value) {
  // Skips the writable check, the protocol log and the stream listener, so it can also set the
  // read-only records.
  if (const Memory* m = Find(a, Width::k32)) (*m->store)[(a - m->base) / 4] = value;
}

bool PageStateMachine::Read(BusAddr a, Width w, uint32_t& value) {
  const Memory* m = Find(a, w);
  if (!m) return false;
  const uint32_t index = (a - m->base) / 4;
  value = has_stuck_cells_ ? Cell(*m->store, index) : m->data[index];
  return true;
}

bool PageStateMachine::Write(BusAddr a, Width w, uint32_t value) {
  const Memory* m = Find(a, w);
  if (!m || !m->writable) return false;
  const uint32_t index = (a - m->base) / 4;
  // The write is logged but still stored. It changes the page only if the burst has not yet read
  // the buffer, though a compare after a program reads it again.
  if (run_.kind != RunKind::kNone && InUse(*m, index)) {
    char text[80];
    std::snprintf(text, sizeof text, "write at 0x%08X to the buffer or slot in use", static_cast<unsigned>(a));
    Note(text);
  }
  m->data[index] = value;
  if (stream_written_ && m->store == &stream_) stream_written_(index);
  return true;
}

// ---- the shared bus --------------------------------------------------------------------

bool PageStateMachine::ProcessorCycleRefused(const char* cycle) {
  // The mask alone decides, whether or not a run is under way.
  if (data_mask_ == 0) return false;
  Note(std::string("processor ") + cycle + " while the state machine holds the bus");
  return true;
}

void PageStateMachine::SocketsRouted(uint32_t active) {
  if (Running() && active != active_) Note("register 6 changed during a run");
  // A run under way keeps the DUTs it took at its start; the new set applies from the next one.
  active_ = active;
}

}  // namespace sim
