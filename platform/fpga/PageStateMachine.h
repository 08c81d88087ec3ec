// The FPGA's page state machine: its registers, its memories and the machine itself,
// which programs or compares one page on every active chip by driving their pins.
//
// Registers (32-bit, defined in the register file on every version; B = kFpgaBase):
//   B+0x80  control/status: bit 0 a run is under way; bit 4 + d DUT d busy now, or left
//           failed by the last run (its chip reported FAIL or stayed busy past 10 ms)
//           until a reset; bits 8, 9, 10 start a program, a compare, a compare that adds
//           to the last results (they read 0); bit 16 holds the machine in reset while
//           set; bit 17 data input 1 (the page buffers); the other bits are storage
//   B+0x84  configuration: bits 0-2 address cycles, bit 4 READ confirm 0x30, bit 5 a
//           compare of the page after every program, 0x400 16-bit bus (else 8-bit),
//           bits 12-14 wait states (one 48 MHz clock per NAND cycle each)
//   B+0x88  length: bits 0-15 words, bit 29 address slot 1 and the second buffer; bits
//           16-28 must hold what the driver's geometry set-up writes there
//   B+0x8C  read-only: bit d DUT d mismatched in the last compare
//   B+0x90  data mask: nonzero while the machine holds the NAND bus; then a processor
//           cycle does not reach the chips
//   B+0x94, B+0x98, B+0xB0, B+0x250 storage; B+0xAC the delay before the busy poll,
//           in 48 MHz clocks
//   B+0xA4  read-only bit-error status: byte d DUT d's bit errors (at most 255); on a
//           version without a record buffer nibble d instead (at most 15)
//   0xFA800218 mass-storage control: storage here
// Memories (32-bit words, byte 4k + j of a memory is bits 31 - 8j .. 24 - 8j of word k):
//   B+0x10000 page buffer 0 and B+0x14000 the second buffer, 2048 words each (below
//   revision 4 the machine's second buffer is page buffer 0 + 0x1000); B+0x12000 two
//   address slots of 8 words (slot 1 at +0x20), word i holds DUT d's byte of address
//   cycle i in bits 8d; B+0x16000 the bit-error records (read-only, 256 words): bits
//   4d-4d+3 DUT d's errors in one word (at most 15), bits 16-31 the word's position;
//   B+0x18000 the stream buffer of 4608 words, also seen at 0xFA824000.
//
// Only the accelerated versions (0xF110, 0xF111, 0xF116 and the streaming 0xF112,
// 0xF117) run a machine; 0xF116 and 0xF117 keep records. A run takes the DUTs active
// in register 6 at its start, n address words of its slot and `length` words from its
// buffer (on the streaming versions at register B+0xB0 x bus bytes in the stream
// buffer, wrapping in it):
//   program  0x80, address, the data as one burst per chip, 0x10, the busy-poll delay,
//            R/B# until ready (10 ms at most), 0x70 and one status read per ready chip
//   compare  0x00, address, 0x30 under configuration bit 4, the delay, R/B#, then
//            `length` words per chip compared under the data mask and the ports'
//            compare mask; a start of either clears the results, a reset too
// Every cycle is an event on the virtual clock at the time the machine drives it: 45 ns
// per NAND cycle plus the wait states, so the chips see each cycle when it happens.
//
// What a driver does outside the machine's protocol is written to the protocol log and
// otherwise handled as the hardware would: a processor cycle to the chips while the
// data mask is nonzero (dropped), a write to the buffer or slot of the run under way, a
// start while busy or with two start bits, a start without data input 1 on a version
// without streaming, a second-buffer field other than the geometry's, register 6 changed
// during a run, a start with a zero data mask.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/AddressMap.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "fpga/NandInterface.h"
#include "fpga/Registers.h"

namespace sim {

namespace sm_reg {
constexpr BusAddr kControl = addr::kFpgaBase + 0x80;
constexpr BusAddr kConfig = addr::kFpgaBase + 0x84;
constexpr BusAddr kLength = addr::kFpgaBase + 0x88;
constexpr BusAddr kCompareResult = addr::kFpgaBase + 0x8C;
constexpr BusAddr kDataMask = addr::kFpgaBase + 0x90;
constexpr BusAddr kPinFlags = addr::kFpgaBase + 0x94;
constexpr BusAddr kStrobeFlags = addr::kFpgaBase + 0x98;
constexpr BusAddr kBitErrors = addr::kFpgaBase + 0xA4;
constexpr BusAddr kBusyWait = addr::kFpgaBase + 0xAC;
constexpr BusAddr kStreamOffset = addr::kFpgaBase + 0xB0;
constexpr BusAddr kStreamAddress = addr::kFpgaBase + 0x250;
constexpr BusAddr kMassStorageControl = addr::kMassStorage0;
}  // namespace sm_reg

class PageStateMachine final : public BusDevice, public NandBusShare {
 public:
  static constexpr uint32_t kPageBufferWords = 2048;
  static constexpr uint32_t kSlotWords = 8;
  static constexpr uint32_t kRecordWords = 256;
  static constexpr uint32_t kMaxRecords = 255;
  static constexpr uint32_t kStreamWords = 4608;
  static constexpr clock::Nanos kCycleNs = 45;
  static constexpr clock::Nanos kBusyLimitNs = 10'000'000;

  // Defines the registers, maps the memories and takes the NAND bus's second seat on
  // `nand`. Both must outlive the machine.
  PageStateMachine(FpgaRegisters& regs, NandInterface& nand, const FpgaConfig& fpga);
  ~PageStateMachine() override;
  PageStateMachine(const PageStateMachine&) = delete;
  PageStateMachine& operator=(const PageStateMachine&) = delete;

  bool Present() const { return present_; }
  bool HasRecords() const { return records_kept_; }
  bool Running() const { return run_.kind != RunKind::kNone; }

  // ---- faults -------------------------------------------------------------------
  // Runs started from now on never end: bit 0 stays set until a reset, or through
  // resets too when `survives_reset`. false mends it.
  void StickBusy(bool on, bool survives_reset = false);
  // Results that survive resets from now on: any of kKeep* (0 mends it).
  static constexpr uint32_t kKeepFailed = 1, kKeepCompare = 2, kKeepBitErrors = 4;
  void KeepOverReset(uint32_t which) { keep_ = which; }
  // Every compare from now on ends with `value` in the compare result (0: as computed).
  void ForceCompareResult(uint32_t value) { forced_result_ = value; }
  // A bad cell: the bits of `mask` of the memory word at `addr` read as `high` says, on
  // the bus and to the machine. mask 0 mends it.
  void StickCell(BusAddr addr, uint32_t mask, bool high);
  // Stuck register bits (a register that does not reset or reads back wrong) are the
  // register file's: FpgaRegisters::StickBits.

  // ---- observation --------------------------------------------------------------
  const std::vector<std::string>& ProtocolLog() const { return log_; }
  void ClearProtocolLog() { log_.clear(); }
  uint64_t Programs() const { return programs_; }
  uint64_t Compares() const { return compares_; }
  // A memory word as the bus reads it (stuck cells included), no bus access.
  uint32_t PeekWord(BusAddr addr) const;
  void PokeWord(BusAddr addr, uint32_t value);
  // Called after every processor write into the stream buffer, with its word index.
  void OnStreamWrite(std::function<void(uint32_t word)> listener) { stream_written_ = std::move(listener); }

  // BusDevice: the memories.
  std::string Name() const override { return "FPGA page state machine memories"; }
  bool Read(BusAddr addr, Width w, uint32_t& value) override;
  bool Write(BusAddr addr, Width w, uint32_t value) override;

  // NandBusShare.
  bool ProcessorCycleRefused(const char* cycle) override;
  void SocketsRouted(uint32_t active) override;

 private:
  enum class RunKind : uint8_t { kNone, kProgram, kCompare };
  enum class Step : uint8_t {
    kCommand,      // the run's first command
    kAddress,      // address cycle `index`
    kReadConfirm,  // 0x30
    kData,         // program data burst
    kConfirm,      // 0x10
    kWaitReady,
    kStatusCommand,
    kStatusRead,
    kCompareData,  // compare read burst
    kDone,
  };
  struct Memory {
    BusAddr base;
    uint32_t words;
    std::vector<uint32_t>* store;
    uint32_t* data;
    bool writable;
  };
  static constexpr uint32_t kMemories = 6;
  struct Run {
    RunKind kind = RunKind::kNone;
    bool verify_after = false;  // program followed by a compare of the page
    bool read_confirm = false;  // READ is 0x00, address, 0x30
    bool stuck = false;
    uint32_t bytes = 1;         // per bus word
    uint32_t wait_states = 0;
    uint16_t mask = 0;          // the data mask
    uint32_t duts = 0;          // active at the start
    uint32_t waiting = 0;       // DUTs whose R/B# the machine watches
    uint32_t slot = 0;
    uint32_t words = 0;
    uint32_t cycles = 0;        // address cycles
    std::vector<uint32_t>* buffer = nullptr;
    uint32_t offset = 0;        // byte offset of the page in buffer
    bool wraps = false;         // the stream buffer is a ring
    Step step = Step::kCommand;
    uint32_t index = 0;
    clock::Nanos deadline = 0;
    clock::Nanos base = 0;      // the machine's cycles count from here
    uint64_t cycles_since = 0;
  };

  void DefineRegisters();
  void ControlWritten(uint32_t before, uint32_t after);
  uint32_t ControlRead(uint32_t stored) const;
  void Start(RunKind kind, bool add_to_results);
  void HoldReset();
  void ClearBitErrors();
  void Note(const std::string& what);

  // The run's steps.
  clock::Nanos Cycles(uint64_t n) const;
  clock::Nanos After(uint64_t n);
  void Rebase(clock::Nanos at);
  void Schedule(Step step, clock::Nanos at);
  void Fire();
  void AfterAddress(clock::Nanos now);
  void StartWait(clock::Nanos now);
  clock::Nanos NextReadyCheck() const;
  void WaitReady(clock::Nanos now);
  void CommandCycle(uint32_t duts, uint8_t value);
  void AddressCycle(uint32_t i);
  void DataBurst();
  void CompareBurst();
  void StatusRead();
  uint16_t BufferWord(uint32_t k) const;

  const Memory* Find(BusAddr addr, Width w) const;
  uint32_t Cell(const std::vector<uint32_t>& store, uint32_t index) const;
  bool InUse(const Memory& m, uint32_t index) const;

  FpgaRegisters& regs_;
  NandInterface& nand_;
  uint32_t version_;
  uint32_t revision_;
  bool present_;
  bool streaming_;
  bool records_kept_;

  std::vector<uint32_t> buffer0_, buffer1_, slots_, records_, stream_;
  Memory memories_[kMemories];                  // the ring window last
  const Memory* by_block_[8] = {};              // per 8 KiB from B+0x10000

  uint32_t control_ = 0;        // the stored bits of the control register
  uint32_t data_mask_ = 0;
  uint32_t failed_ = 0;         // DUTs left failed, bits 0-3
  uint32_t compare_result_ = 0;
  uint32_t bit_errors_[4] = {};
  uint32_t record_count_ = 0;
  uint32_t active_ = 0;         // register 6's DUTs as last routed
  Run run_;
  clock::EventId event_ = 0;
  bool event_pending_ = false;

  bool stuck_busy_ = false, stuck_survives_reset_ = false, stuck_holds_ = false;
  uint32_t keep_ = 0;
  uint32_t forced_result_ = 0;
  struct StuckCell {
    const std::vector<uint32_t>* store;
    uint32_t index;
    uint32_t mask, level;
  };
  std::vector<StuckCell> stuck_cells_;
  bool has_stuck_cells_ = false;

  std::function<void(uint32_t)> stream_written_;
  std::vector<std::string> log_;
  uint64_t programs_ = 0;
  uint64_t compares_ = 0;
};

}  // namespace sim
