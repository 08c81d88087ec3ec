// The mass-storage interface of the streaming FPGAs (0xF112, 0xF117): loads of 512-byte
// stream pages into the ring, the page state machine's streamed starts from it, and
// the bookkeeping that shows an engine running the ring dry.
//
// Registers (32-bit):
//   0xFA800218  control/status: bit 10 busy while a load runs; bits 11-13 error flags
//               (injected only); bit 14 the buffer half being filled (storage; set from
//               the start by prime_upper_half, it also sends a seek's priming to ring
//               offset 0x2000 instead of 0); bit 17 starts a load of (bits 24-29) + 1
//               pages and reads 0; bit 23 address wrap mode; bits 30-31 storage
//   0xFA800228, 0xFA800240  the length registers: bytes of each page the machine takes
//               from the ring (storage, checked at every streamed start)
//   B+0x250     the ring address x 2; a load puts its bytes there and leaves it past them
// The ring is the page state machine's stream buffer: 0x4800 bytes at B+0x18000, seen
// at 0xFA824000 too.
//
// A load takes its bytes from the job's stream (ImageStream) and, busy for 51.2 us per
// 512 bytes at 10 MB/s, puts them into the ring when it ends, wrapping at 0x4800 in
// wrap mode; without it a load past the ring's end is a protocol violation and the bytes
// beyond are lost. A load, a streamed start or a processor write into the ring consumes
// the stream's priming; the bytes the processor writes hold no stream position.
//
// The model knows which stream byte each ring byte holds. A streamed start (a start of
// the machine without data input 1) takes `length` words x bus bytes from ring offset
// B+0xB0 x bus bytes; since the priming the ring offsets of the starts advance with the
// stream, so each start has one stream position it must find there. The protocol log
// gets a line for a byte not yet loaded or overwritten by a later lap, for a length
// register that differs from the machine's length x bus bytes, for a load while busy, a
// load past the ring without wrap mode, and a load that writes into the page a running
// streamed start is taking.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "board/AddressMap.h"
#include "clock/Clock.h"
#include "stream/ImageStream.h"

namespace sim {

class FpgaRegisters;
class PageStateMachine;

namespace ms_reg {
constexpr BusAddr kControl = addr::kMassStorage0;
constexpr BusAddr kLength = addr::kMassStorage1;
constexpr BusAddr kLengthCopy = addr::kMassStorage2;
constexpr BusAddr kRingAddress = addr::kStateMachineExtra;
}  // namespace ms_reg

struct MassStorageFault {
  enum class Kind : uint8_t {
    kStuckBusy,  // the load stays busy until ClearFaults
    kErrorBits,  // from the load's end on, `error_bits` show until ClearFaults
  };
  Kind kind = Kind::kStuckBusy;
  uint32_t from_load = 1;       // the n-th load (1-based) of the job
  uint32_t error_bits = 0x800;  // some of 0x800, 0x1000, 0x2000
};

struct MassStorageConfig {
  uint64_t bytes_per_second = 10'000'000;
  bool prime_upper_half = false;
  std::vector<MassStorageFault> faults;
};

// Throws std::invalid_argument naming the field ("mass_storage.bytes_per_second: ...").
void ValidateMassStorageConfig(const MassStorageConfig& config);

// Whether a version has the interface.
constexpr bool StreamingVersion(uint32_t version) { return version == 0xF112 || version == 0xF117; }

class MassStorage final : public StreamRing {
 public:
  static constexpr uint32_t kRingBytes = addr::kStreamBufferBytes;

  // Defines the length registers, hooks the control and address registers the page
  // state machine defines, and attaches itself to the stream as its ring. All three must
  // outlive it.
  MassStorage(FpgaRegisters& regs, PageStateMachine& sm, ImageStream& stream, const MassStorageConfig& config);
  ~MassStorage() override;
  MassStorage(const MassStorage&) = delete;
  MassStorage& operator=(const MassStorage&) = delete;

  // ---- faults ---------------------------------------------------------------------
  void InjectFault(const MassStorageFault& fault);
  // Every fault gone: a stuck load ends now, the error bits clear.
  void ClearFaults();

  // ---- observation ----------------------------------------------------------------
  const std::vector<std::string>& ProtocolLog() const { return log_; }
  void ClearProtocolLog() { log_.clear(); }
  bool Busy() const { return busy_; }
  uint64_t Loads() const { return loads_; }
  uint64_t StreamedStarts() const { return starts_; }
  // The least, over the streamed starts, of the stream bytes in the ring beyond the end
  // of the started page (INT64_MAX before the first start).
  int64_t MinSlack() const { return min_slack_; }
  // Time the loads kept the interface busy while no run of the machine was under way
  // when they ended: the machine waited for mass storage.
  clock::Nanos StallTime() const { return stall_; }
  // The stream position ring byte `offset` holds (kNoByte: nothing loaded there).
  static constexpr uint64_t kNoByte = std::numeric_limits<uint64_t>::max();
  uint64_t HeldPosition(uint32_t offset) const { return held_[offset % kRingBytes]; }

  // StreamRing: a seek's priming, at ring offset 0 or 0x2000 (bit 14).
  void Prime(uint64_t from, const uint8_t* bytes, uint32_t n) override;

 private:
  void ControlWritten(uint32_t after);
  uint32_t ControlRead(uint32_t stored);
  void StartLoad(uint32_t control);
  void EndLoad();
  void Store(uint32_t offset, uint64_t from, const uint8_t* bytes, uint32_t n);
  void ProcessorWrote(uint32_t word);
  void StartsChecked();
  void StreamedStart(uint32_t offset, uint32_t bytes);
  void Note(const std::string& what);

  FpgaRegisters& regs_;
  PageStateMachine& sm_;
  ImageStream& stream_;
  MassStorageConfig config_;

  std::vector<uint64_t> held_;
  uint32_t address_ = 0;       // ring byte offset of the next load
  bool busy_ = false;
  bool stuck_ = false;
  uint32_t errors_ = 0;
  // The load under way: its bytes, taken from the stream at its start.
  uint32_t load_bytes_ = 0;
  uint32_t load_at_ = 0;
  bool load_wraps_ = false;
  uint64_t load_from_ = 0;
  std::vector<uint8_t> pending_;
  clock::EventId load_event_ = 0;
  // The driver polls busy while the machine stands idle, since wait_from_.
  bool waiting_ = false;
  clock::Nanos wait_from_ = 0;

  // Since the last priming: its ring offset and stream position, and the ring offset of
  // the last streamed start, counted on without wrapping.
  uint64_t anchor_offset_ = 0;
  uint64_t anchor_pos_ = 0;
  uint64_t last_start_ = 0;
  uint64_t loaded_end_ = 0;    // stream position past the last byte put into the ring
  // The page of the last streamed start, while the machine may still be taking it.
  uint32_t run_offset_ = 0, run_bytes_ = 0;
  uint64_t machine_starts_ = 0;

  std::vector<std::string> log_;
  uint64_t loads_ = 0;
  uint64_t starts_ = 0;
  int64_t min_slack_ = std::numeric_limits<int64_t>::max();
  clock::Nanos stall_ = 0;
};

}  // namespace sim
