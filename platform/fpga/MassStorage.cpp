/*
 * Simulates loads from the job's stream into the ring and checks each streamed start of the page
 * state machine against what the ring then holds. A control write with the load bit takes the
 * bytes from the stream at once, and a clock event puts them into the ring when the load's time is
 * over. Beside the bytes themselves, held_ keeps the stream position of each ring byte: loads,
 * primings and processor writes change it, and a streamed start compares it with the positions it
 * expects. Findings go to a time-stamped log and stop nothing.
 */
#include "fpga/MassStorage.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "fpga/PageStateMachine.h"
#include "fpga/Registers.h"

namespace sim {
namespace {

constexpr uint32_t kBusy = 0x400;
constexpr uint32_t kErrorBits = 0x3800;
constexpr uint32_t kUpperHalf = 0x4000;
constexpr uint32_t kLoad = 0x20000;
constexpr uint32_t kWrap = 0x800000;
constexpr uint32_t kPagesShift = 24;
constexpr uint32_t kPagesMask = 0x3F;
// The register holds twice the byte offset, so dropping its low three bits keeps a load's offset
// on a 4-byte boundary: 0x100F counts as 0x1008, offset 0x804.
constexpr uint32_t kAddressIgnored = 0x7;
// The machine's control: its start bits and data input 1.
constexpr uint32_t kSmStarts = 0x700;
constexpr uint32_t kSmDataInput1 = 0x20000;
constexpr uint32_t kSmConfig16Bit = 0x400;
constexpr uint32_t kUpperHalfOffset = kStreamPrimeBytes;

}  // namespace

void ValidateMassStorageConfig(const MassStorageConfig& c) {
  if (c.bytes_per_second == 0) throw std::invalid_argument("mass_storage.bytes_per_second: 0 never loads");
  for (std::size_t i = 0; i < c.faults.size(); ++i) {
    const MassStorageFault& f = c.faults[i];
    const std::string field = "mass_storage.faults[" + std::to_string(i) + "].";
    if (f.kind != MassStorageFault::Kind::kStuckBusy && f.kind != MassStorageFault::Kind::kErrorBits)
      throw std::invalid_argument(field + "kind: unknown");
    if (f.from_load == 0) throw std::invalid_argument(field + "from_load: loads are counted from 1");
    if (f.kind == MassStorageFault::Kind::kErrorBits && (f.error_bits == 0 || (f.error_bits & ~kErrorBits)))
      throw std::invalid_argument(field + "error_bits: " + std::to_string(f.error_bits) +
                                  " is not a set of 0x800, 0x1000, 0x2000");
  }
}

MassStorage::MassStorage(FpgaRegisters& regs, PageStateMachine& sm, ImageStream& stream,
                         const MassStorageConfig& config)
    : regs_(regs), sm_(sm), stream_(stream), config_(config), held_(kRingBytes, kNoByte) {
  // Checked before any hook is registered, so a throw leaves no hook behind that points to this
  // object.
  ValidateMassStorageConfig(config_);
  regs_.Define({ms_reg::kLength, Width::k32});
  regs_.Define({ms_reg::kLengthCopy, Width::k32});
  regs_.OnWrite(ms_reg::kControl, [this](uint32_t, uint32_t after) { ControlWritten(after); });
  regs_.OnRead(ms_reg::kControl, [this](uint32_t stored) { return ControlRead(stored); });
  regs_.OnWrite(ms_reg::kRingAddress, [this](uint32_t, uint32_t after) { address_ = (after & ~kAddressIgnored) >> 1; });
  regs_.OnRead(ms_reg::kRingAddress, [](uint32_t stored) { return stored & ~kAddressIgnored; });
  // Registered after the machine's own hook, so a start it took shows in its counts.
  regs_.OnWrite(sm_reg::kControl, [this](uint32_t, uint32_t) { StartsChecked(); });
  // The starts made so far are the baseline; only later ones count as new.
  machine_starts_ = sm_.Programs() + sm_.Compares();
  if (config_.prime_upper_half) regs_.Set(ms_reg::kControl, regs_.Get(ms_reg::kControl) | kUpperHalf);
  sm_.OnStreamWrite([this](uint32_t word) { ProcessorWrote(word); });
  stream_.AttachRing(this);
}

MassStorage::~MassStorage() {
  stream_.AttachRing(nullptr);
  sm_.OnStreamWrite(nullptr);
  // The scheduled event calls into this object, so it must not outlive it. A stuck load has no
  // event to cancel.
  if (busy_ && !stuck_) clock::Cancel(load_event_);
}

void MassStorage::Note(const std::string& what) {
  char at[48];
  std::snprintf(at, sizeof at, "%llu ns: ", static_cast<unsigned long long>(clock::Now()));
  log_.push_back(at + what);
}

// ---- faults ------------------------------------------------------------------------

void MassStorage::InjectFault(const MassStorageFault& fault) {
  // The probe holds only the new fault, so a bad one throws before it is stored, and the message
  // names faults[0] whatever the list holds.
  MassStorageConfig probe;
  probe.faults = {fault};
  ValidateMassStorageConfig(probe);
  config_.faults.push_back(fault);
}

void MassStorage::ClearFaults() {
  // The list is emptied before EndLoad runs, so the released load puts its bytes into the ring
  // without raising error bits again. A load that is not stuck keeps its scheduled end.
  config_.faults.clear();
  errors_ = 0;
  if (stuck_) {
    stuck_ = false;
    EndLoad();
  }
}

// ---- control -----------------------------------------------------------------------

uint32_t MassStorage::ControlRead(uint32_t stored) {
  // A poll of busy while the machine stands idle: the machine is kept waiting.
  if (busy_ && !waiting_ && !sm_.Running()) {
    // Only the first such poll sets the start time; later polls of the same load leave it, and
    // EndLoad adds the span to stall_.
    waiting_ = true;
    wait_from_ = clock::Now();
  }
  return (stored & ~(kBusy | kErrorBits)) | (busy_ ? kBusy : 0) | errors_;
}

void MassStorage::ControlWritten(uint32_t after) {
  if (!(after & kLoad)) return;
  regs_.Set(ms_reg::kControl, after & ~kLoad);
  StartLoad(after);
}

void MassStorage::StartLoad(uint32_t control) {
  // A refused load is neither counted nor taken from the stream, so the load numbers that faults
  // refer to do not shift.
  if (busy_) {
    Note("load started while a load runs");
    return;
  }
  stream_.ConsumePriming();
  ++loads_;
  load_bytes_ = (((control >> kPagesShift) & kPagesMask) + 1) * kStreamSectorBytes;
  load_at_ = address_;
  load_wraps_ = (control & kWrap) != 0;
  load_from_ = stream_.Position();
  // The bytes are taken now but stay out of the ring until EndLoad, so a streamed start in between
  // still finds the old contents.
  pending_.resize(load_bytes_);
  stream_.Take(pending_.data(), load_bytes_);
  busy_ = true;
  for (const MassStorageFault& f : config_.faults)
    if (f.kind == MassStorageFault::Kind::kStuckBusy && f.from_load == loads_) stuck_ = true;
  // No end is scheduled for a stuck load; only ClearFaults can finish it.
  if (stuck_) return;
  // The product needs 64 bits. A page field of 3 means 4 pages, 2048 bytes, which at 10,000,000
  // bytes per second keep the interface busy for 204,800 ns.
  const clock::Nanos busy_for = load_bytes_ * uint64_t{1'000'000'000} / config_.bytes_per_second;
  load_event_ = clock::Schedule(clock::Now() + busy_for, [this] { EndLoad(); });
}

void MassStorage::EndLoad() {
  busy_ = false;
  if (waiting_) {
    stall_ += clock::Now() - wait_from_;
    waiting_ = false;
  }
  uint32_t n = load_bytes_;
  if (!load_wraps_ && uint64_t{load_at_} + n > kRingBytes) {
    Note("load of " + std::to_string(n) + " bytes at ring offset " + std::to_string(load_at_) +
         " runs past the ring without wrap mode");
    // Only the part that fits is kept: 1024 bytes at 0x4600 leave 512 for the ring. An offset at
    // or past the ring's end, possible after an earlier load without wrap, leaves none.
    n = load_at_ < kRingBytes ? kRingBytes - load_at_ : 0;
  }
  if (run_bytes_ && sm_.Running() && n) {
    // The load's bytes against the page the machine takes, both round the ring.
    const uint32_t into = (load_at_ % kRingBytes + kRingBytes - run_offset_) % kRingBytes;
    // Two ranges on a circle overlap when either one starts inside the other. With a run of 0x200
    // bytes at 0x4700 and a load at 0, `into` is 0x100, less than 0x200, so the load hits the
    // page.
    const uint32_t before = (kRingBytes - into) % kRingBytes;
    if (into < run_bytes_ || before < n)
      Note("load writes ring offset " + std::to_string(into < run_bytes_ ? load_at_ % kRingBytes : run_offset_) +
           " while the machine takes the page there");
  }
  Store(load_at_ % kRingBytes, load_from_, pending_.data(), n);
  // A clipped load does not move the end, since its last bytes never reached the ring.
  if (n == load_bytes_) loaded_end_ = load_from_ + n;
  // The address moves by the full load even when it was clipped. From 0x4600, 1024 bytes lead to
  // 0x4A00, or to 0x200 in wrap mode, where the register then shows 0x400.
  const uint32_t next = load_at_ + load_bytes_;
  address_ = load_wraps_ ? next % kRingBytes : next;
  regs_.Set(ms_reg::kRingAddress, 2 * address_);
  for (const MassStorageFault& f : config_.faults)
    if (f.kind == MassStorageFault::Kind::kErrorBits && f.from_load == loads_) errors_ |= f.error_bits;
}

void MassStorage::Store(uint32_t offset, uint64_t from, const uint8_t* bytes, uint32_t n) {
  uint32_t i = 0;
  while (i < n) {
    const uint32_t at = (offset + i) % kRingBytes;
    // The ring's size is a multiple of 4, so an aligned word never straddles its end. The first
    // byte goes into the highest bits of the word.
    if (at % 4 == 0 && n - i >= 4) {
      // Whole words, as loads and primings come.
      sm_.PokeWord(addr::kStreamBuffer + at, uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 |
                                                 uint32_t{bytes[i + 2]} << 8 | bytes[i + 3]);
      for (uint32_t k = 0; k < 4; ++k) held_[at + k] = from + i + k;
      i += 4;
      continue;
    }
    const BusAddr word = addr::kStreamBuffer + (at & ~3u);
    // A single byte is merged into its word in the same order: offset 1 within the word gives
    // shift 16.
    const unsigned shift = 8 * (3 - at % 4);
    const uint32_t v = sm_.PeekWord(word);
    sm_.PokeWord(word, (v & ~(0xFFu << shift)) | uint32_t{bytes[i]} << shift);
    held_[at] = from + i;
    ++i;
  }
}

void MassStorage::Prime(uint64_t from, const uint8_t* bytes, uint32_t n) {
  if (busy_) Note("priming while a load runs");
  const uint32_t offset = (regs_.Get(ms_reg::kControl) & kUpperHalf) ? kUpperHalfOffset : 0;
  Store(offset, from, bytes, n);
  // The priming becomes the reference for later starts: ring offset and stream position are tied
  // together here, and the count of start offsets begins again from this point.
  anchor_offset_ = offset;
  anchor_pos_ = from;
  last_start_ = offset;
  loaded_end_ = from + n;
  // Forgets the last page, so loads are not checked against it until the next streamed start.
  run_bytes_ = 0;
}

void MassStorage::ProcessorWrote(uint32_t word) {
  // The processor's bytes are no stream bytes, and a priming it wrote over is gone.
  uint64_t* held = &held_[(4 * word) % kRingBytes];
  // All four bytes of the word lose their position, so a later start that reads them is reported.
  held[0] = held[1] = held[2] = held[3] = kNoByte;
  stream_.ConsumePriming();
}

// ---- streamed starts -----------------------------------------------------------------

void MassStorage::StartsChecked() {
  // The machine's own counters tell whether this write started a program or compare; the written
  // bits alone are not trusted for that.
  const uint64_t starts = sm_.Programs() + sm_.Compares();
  if (starts == machine_starts_) return;
  // Stored before the data-input test below; otherwise a start that takes no stream bytes would
  // look new at the next control write.
  machine_starts_ = starts;
  if (regs_.Get(sm_reg::kControl) & kSmDataInput1) return;
  const uint32_t bus_bytes = (regs_.Get(sm_reg::kConfig) & kSmConfig16Bit) ? 2 : 1;
  // The register counts bus words: 0x2800 on a 16-bit bus is byte 0x5000, which wraps to ring
  // offset 0x800.
  const uint32_t offset = regs_.Get(sm_reg::kStreamOffset) * bus_bytes % kRingBytes;
  StreamedStart(offset, (regs_.Get(sm_reg::kLength) & 0xFFFF) * bus_bytes);
}

void MassStorage::StreamedStart(uint32_t offset, uint32_t bytes) {
  stream_.ConsumePriming();
  ++starts_;
  // Takes the forward distance from the last start, assumed to be less than a lap. From 0x4200 to
  // 0x200 it is 0x800, so last_start_ becomes 0x4A00 and the expected position keeps growing
  // across the wrap. Starting again at the same offset gives 0 and expects the same bytes.
  const uint64_t advance = (offset + kRingBytes - last_start_ % kRingBytes) % kRingBytes;
  last_start_ += advance;
  const uint64_t expected = anchor_pos_ + (last_start_ - anchor_offset_);
  run_offset_ = offset;
  run_bytes_ = bytes;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint32_t at = offset + i < kRingBytes ? offset + i : (offset + i) % kRingBytes;
    const uint64_t held = held_[at];
    if (held == expected + i) continue;
    // A lower position than expected is left from an earlier lap, so the load came too late; a
    // higher one means a later lap has already replaced the byte.
    const bool early = held == kNoByte || held < expected + i;
    char text[160];
    std::snprintf(text, sizeof text, "streamed start at ring offset %u: stream byte %llu %s (the ring holds %s%llu)",
                  static_cast<unsigned>(at), static_cast<unsigned long long>(expected + i),
                  early ? "not yet loaded" : "overwritten", held == kNoByte ? "nothing, " : "byte ",
                  static_cast<unsigned long long>(held == kNoByte ? 0 : held));
    Note(text);
    // One line per start is enough, as the bytes after the first wrong one are usually wrong too.
    break;
  }
  // The unsigned difference is read as signed, so a page that ends 512 bytes past the loaded data
  // gives -512.
  const int64_t slack = static_cast<int64_t>(loaded_end_ - (expected + bytes));
  min_slack_ = std::min(min_slack_, slack);
  for (const BusAddr reg : {ms_reg::kLength, ms_reg::kLengthCopy}) {
    const uint32_t v = regs_.Get(reg);
    if (v == bytes) continue;
    char text[96];
    std::snprintf(text, sizeof text, "length register 0x%08X holds %u, the machine takes %u bytes",
                  static_cast<unsigned>(reg), static_cast<unsigned>(v), static_cast<unsigned>(bytes));
    Note(text);
  }
}

}  // namespace sim
