// The controller board: the processor's internal memory map as far as the module reads
// it. IMMR (special-purpose register 638) answers the map base with part and mask
// numbers in its low half; the memory controller's BR0/OR0 and BR3/OR3 tell where the
// FPGA's chip select is and how many wait states it has; CPM timer 1 counts
// microseconds.
//
// The FPGA sits at 0xFA400000 behind BR3 (type 1) or BR0 (type 2), or behind neither
// (a board the module cannot place). The SCY field (bits 4-7) of that bank's option
// register sets the FPGA accesses' cost on the virtual clock from the next access on.
#pragma once

#include <cstdint>
#include <string>

#include "bus/BusDevice.h"

namespace sim {

enum class BoardType : uint8_t {
  kUnknown = 0,  // neither bank at the FPGA's address
  kType1 = 1,    // FPGA behind BR3/OR3
  kType2 = 2,    // FPGA behind BR0/OR0
};

struct BoardConfig {
  BoardType type = BoardType::kType1;
  // Wait states of the FPGA's chip select at start (0-15); 8 matches the clock's.
  uint32_t scy = 8;
  // OR3 starts with bit 0x8000 set, which the module clears on type 1.
  bool or3_bit15 = true;
  // Attribute bits in the low half of both base registers (valid, port size ...).
  uint32_t br_low_bits = 0x00000801;
  // Low half of IMMR (part and mask numbers); must not be 0.
  uint16_t immr_low = 0x0030;
  // The processor version register (special-purpose register 287); its upper half
  // names the core (0x0050 for the MPC8xx family).
  uint32_t pvr = 0x00500000;
};

// Throws std::invalid_argument naming the field.
void ValidateBoardConfig(const BoardConfig& config);

class Board final : public BusDevice {
 public:
  static constexpr uint32_t kScyMask = 0xF0;
  static constexpr uint32_t kOrBit15 = 0x8000;

  // Maps the memory-map block and answers IMMR; one board at a time.
  explicit Board(const BoardConfig& config);
  ~Board() override;
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  std::string Name() const override { return "board memory map"; }
  bool Read(BusAddr addr, Width w, uint32_t& value) override;
  bool Write(BusAddr addr, Width w, uint32_t value) override;

  const BoardConfig& Config() const { return config_; }
  uint32_t Br0() const { return br0_; }
  uint32_t Or0() const { return or0_; }
  uint32_t Br3() const { return br3_; }
  uint32_t Or3() const { return or3_; }
  // The SCY of the bank the FPGA sits behind (the start value on an unknown board).
  uint32_t FpgaScy() const;

  // A stopped timer holds its count.
  void SetTimerRunning(bool running);
  uint16_t TimerCount() const;

 private:
  uint32_t* FpgaOr();

  BoardConfig config_;
  uint32_t br0_, or0_, br3_, or3_;
  bool timer_running_ = true;
  uint64_t timer_origin_us_ = 0;  // virtual µs at which the running count was 0
  uint16_t timer_held_ = 0;
};

}  // namespace sim
