// The FPGA's NAND interface on the processor-driven path: the four data ports, the
// per-DUT data, data-select and read-back registers, the control, pin and mode bits that
// the path depends on, and the wiring from the host's pins and supplies to up to four
// chip models (DUT d in socket 4 - d).
//
// Registers it adds to the register file (ids as FPGARegAddrGet answers them):
//   0-3   16-bit  DUT d's data: what a gang write sends DUT d while data-select bit d
//                 is set, and DUT d's compare value while mode bit 3 is set
//   4     32-bit  control: the chips' CLE and ALE are bit (pin - 160) of the adapter's
//                 pins; in legacy mode bits 0-3 are the CE# of DUT 0-3
//   7     16-bit  data-select, bit d for DUT d
//   9     16-bit  pin level: keeps its low 8 bits, the upper byte reads 0
//   13-16 16-bit  read-only: DUT 0-3's word at the last gang or one-socket read
//   27    32-bit  external-pin output (storage)
//   B+0xA0 32-bit pin routing (storage)
// Bits it gives effect to in the skeleton's registers: 6 bits 12-15 (the DUTs the ports
// reach) and 8-9 (the one-socket port's DUT - 1); 8 bit 6 (in legacy mode, while set, a
// gang access strobes no chip); 26 bit 3 (per-socket compare) and bit 4 (legacy mode).
//
// Ports (16-bit accesses only):
//   gang write   every DUT active in register 6 gets one write strobe with CLE and ALE
//                as the control register holds them; an x8 chip takes D7-D0; the chip
//                itself ignores it unless enabled and powered
//   gang read    one read strobe on every active DUT; each word is latched in its
//                read-back register (0xFFFF for a DUT not active); bit d of the result
//                is set when active DUT d's word differs from the compare value (DUT d's
//                data register under mode bit 3) in a bit the compare mask leaves clear;
//                0 with no DUT active
//   one-socket   strobes and latches the same way; answers the word of the DUT that
//   read         register 6 bits 8-9 name (0xFFFF when it is not active); no writes
//   compare value, compare mask: storage
//
// Wiring: the host's pin 8 drives CE# of die 0 in every socket, a die's own CE pin that
// die's; in legacy mode (register 26 bit 4) control bits 0-3 drive every CE# of DUT 0-3
// instead. Pin 12 is WP#. The chips are powered while supplies 1 and 3 are both on.
// Every access costs what the bus prices for the FPGA chip select.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "AlgorithmTypes.h"
#include "board/AddressMap.h"
#include "bus/BusDevice.h"
#include "host/SocketStatePort.h"

namespace sim {

class FpgaRegisters;
namespace nand {
class Chip;
struct ChipConfig;
}  // namespace nand

// The socket adapter as the FPGA sees it.
struct AdapterConfig {
  uint32_t cle_pin = 189;   // 160-191; legacy adapters 164
  uint32_t ale_pin = 188;   // 160-191; legacy adapters 165
  uint32_t bus_width = 16;  // the device's bus: 8 or 16; every chip must have it
};

// Throws std::invalid_argument naming the field ("adapter.cle_pin: ...").
void ValidateAdapterConfig(const AdapterConfig& config);
// Throws std::invalid_argument naming field + "geometry.bus_width" when the chip's bus
// is not the adapter's.
void CheckChipFitsAdapter(const nand::ChipConfig& chip, const AdapterConfig& adapter, const std::string& field);

namespace fpga_reg {
constexpr uint32_t kDutData0 = 0;   // 0-3
constexpr uint32_t kControl4 = 4;
constexpr uint32_t kDataSelect7 = 7;
constexpr uint32_t kPinLevel9 = 9;
constexpr uint32_t kReadBack13 = 13;  // 13-16
constexpr uint32_t kExtPinOut27 = 27;
}  // namespace fpga_reg

namespace addr {
constexpr BusAddr kPinRouting = kFpgaBase + 0xA0;
}

// Another master of the NAND bus (the page state machine): while it holds the bus the
// processor's cycles must not reach the chips.
class NandBusShare {
 public:
  virtual ~NandBusShare() = default;
  // true: the processor's cycle is kept from the chips (the other master notes it).
  virtual bool ProcessorCycleRefused(const char* cycle) = 0;
  // The DUTs the ports reach were routed anew (register 6 or a socket).
  virtual void SocketsRouted(uint32_t active) = 0;
};

class NandInterface final : public BusDevice, public SocketStatePort {
 public:
  static constexpr uint32_t kDuts = 4;

  // Defines its registers in regs and maps the ports. regs must outlive it.
  NandInterface(FpgaRegisters& regs, const AdapterConfig& config);
  ~NandInterface() override;
  NandInterface(const NandInterface&) = delete;
  NandInterface& operator=(const NandInterface&) = delete;

  // Puts a chip into DUT d's socket (null: empty). The chip must outlive the interface
  // or be taken out first. A chip of another bus width than the adapter's throws
  // std::invalid_argument naming the socket ("socket2.geometry.bus_width: ...").
  void Insert(uint32_t dut, nand::Chip* chip);
  nand::Chip* ChipOf(uint32_t dut) const { return socket_[dut].chip; }

  // The host's pin and supply calls.
  void PinChanged(PIN_NAME_E pin, PIN_LEVEL_E level);
  void SupplyChanged(unsigned supply, uint16_t level);
  bool Powered() const { return powered_; }

  // The host's socket states, kept in register 6 (the register file's port) and seen
  // by the ports at once. The host must use this port, not the register file's.
  uint32_t StateGet(uint32_t socket) override;
  void StateSet(uint32_t state, uint32_t socket) override;

  // The other master of the bus, or null; it must outlive the interface or be unset.
  void ShareBus(NandBusShare* other) { share_ = other; }
  // DUT d's socket is on (register 6 bit 12 + d).
  uint32_t ActiveDuts() const { return active_; }

  // Model view, no bus access.
  uint16_t ReadBack(uint32_t dut) const { return read_back_[dut]; }
  uint16_t CompareValue() const { return compare_; }
  uint16_t CompareMask() const { return mask_; }
  // Gang and one-socket strobes since construction.
  uint64_t GangWrites() const { return gang_writes_; }
  uint64_t GangReads() const { return gang_reads_; }

  std::string Name() const override { return "FPGA NAND ports"; }
  bool Read(BusAddr addr, Width w, uint32_t& value) override;
  bool Write(BusAddr addr, Width w, uint32_t value) override;

 private:
  struct Socket {
    nand::Chip* chip = nullptr;
  };

  void GangWrite(uint16_t value);
  // Strobes and latches every active DUT; answers the mismatch mask.
  uint16_t GangRead();
  // The DUTs the ports reach, as a list of chips, rebuilt when register 6 or a socket
  // changes.
  void Route();
  // CE#, WP# and power of every chip, from the pins and the registers.
  void DriveChip(uint32_t dut);
  void DriveLegacyCe();
  bool CeHigh(uint32_t pin) const;
  bool LegacyMode() const { return (mode_ & kModeLegacy) != 0; }

  static constexpr uint32_t kModePerSocketCompare = 0x8;
  static constexpr uint32_t kModeLegacy = 0x10;
  static constexpr uint32_t kPinCtrlDataDrive = 0x40;

  FpgaRegisters& regs_;
  AdapterConfig config_;
  uint32_t cle_mask_;
  uint32_t ale_mask_;
  uint16_t data_mask_;  // what an x8 bus carries: 0x00FF, else 0xFFFF

  std::array<Socket, kDuts> socket_{};
  // Register values the ports use on every access, kept in step by the write hooks.
  uint32_t control_ = 0;
  uint32_t sockets_ = 0;  // register 6
  uint32_t select_ = 0;
  uint32_t mode_ = 0;
  uint32_t pin_ctrl_ = 0;
  std::array<uint16_t, kDuts> dut_data_{};
  std::array<uint16_t, kDuts> read_back_{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t compare_ = 0;
  uint16_t mask_ = 0;

  // Active DUTs with a chip, in DUT order.
  std::array<uint32_t, kDuts> route_dut_{};
  std::array<nand::Chip*, kDuts> route_chip_{};
  uint32_t routes_ = 0;
  uint32_t active_ = 0;

  // Host-driven levels of the CE pins (8 and the dies' own) and of WP#; every pin idles
  // high until the host drives it. Supplies 1 and 3.
  std::map<uint32_t, bool> ce_high_;
  bool wp_high_ = true;
  std::array<bool, 4> supply_on_{};
  bool powered_ = false;

  uint64_t gang_writes_ = 0;
  uint64_t gang_reads_ = 0;
  NandBusShare* share_ = nullptr;
};

}  // namespace sim
