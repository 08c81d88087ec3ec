// The FPGA's register file: every register the models define, as storage the bus reads
// and writes. A register answers only the widths it declares; a read-only register
// refuses writes. The models of the FPGA's parts give bits their effects through hooks
// and add registers of their own with Define; a page of the FPGA's space is mapped the
// first time a register in it is defined.
//
// Defined here: ids 5, 6, 26 (16-bit), 8 (32-bit), 21 (32-bit, and 16-bit at its
// address: bits 31-16), 12 (the version, 32-bit, read-only: version in bits 0-15,
// revision in bits 24-31) and the scope-pin register (16-bit).
//
// Register 6 bits 12-15 are the sockets' on/off state (DUT d is bit 12 + d, in socket
// 4 - d): the file is the host's socket-state port, so that the host's SocketStateSet
// and SocketStateGet and the bus see one state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/AddressMap.h"
#include "bus/BusDevice.h"
#include "host/SocketStatePort.h"

namespace sim {

struct FpgaConfig {
  uint32_t version = 0x0008;  // 0-0xFFFF
  uint32_t revision = 0;      // 0-255
};

// Throws std::invalid_argument naming the field.
void ValidateFpgaConfig(const FpgaConfig& config);

// Register ids (FPGARegAddrGet) with a model here.
namespace fpga_reg {
constexpr uint32_t kMode5 = 5;       // bit 7 GNG wait state, bit 9 single socket, bit 12 oscillator on
constexpr uint32_t kSockets6 = 6;    // bits 12-15 active DUTs, bits 8-9 read DUT - 1, bit 11 byte swap
constexpr uint32_t kOscillator8 = 8; // bit 31 oscillator off
constexpr uint32_t kVersion12 = 12;
constexpr uint32_t kClock21 = 21;    // bits 16-23 oscillator code
constexpr uint32_t kNandMode26 = 26; // bit 1 address shift, bit 4 legacy mode, bit 10 32-bit shift
}  // namespace fpga_reg

class FpgaRegisters final : public BusDevice, public SocketStatePort {
 public:
  struct Def {
    BusAddr addr;
    Width width;               // k16 or k32
    bool read_only = false;
    bool upper_half16 = false; // a 32-bit register that also answers 16-bit at its address
    uint32_t initial = 0;
  };
  // Called after a bus write with the value before and after.
  using WriteHook = std::function<void(uint32_t before, uint32_t after)>;
  // Called on a bus read with the stored value; answers what the bus reads.
  using ReadHook = std::function<uint32_t(uint32_t stored)>;

  explicit FpgaRegisters(const FpgaConfig& config);
  ~FpgaRegisters() override;
  FpgaRegisters(const FpgaRegisters&) = delete;
  FpgaRegisters& operator=(const FpgaRegisters&) = delete;

  std::string Name() const override { return "FPGA registers"; }
  bool Read(BusAddr addr, Width w, uint32_t& value) override;
  bool Write(BusAddr addr, Width w, uint32_t value) override;

  // Defining an address twice breaks the contract.
  void Define(const Def& def);
  void OnWrite(BusAddr addr, WriteHook hook);
  void OnRead(BusAddr addr, ReadHook hook);

  // The model's side: no bus access, no cost, no hooks. Undefined addresses break the
  // contract (Get answers 0).
  uint32_t Get(BusAddr addr) const;
  void Set(BusAddr addr, uint32_t value);
  uint32_t Reg(uint32_t id) const { return Get(addr::FpgaReg(id)); }
  void SetReg(uint32_t id, uint32_t value) { Set(addr::FpgaReg(id), value); }

  // Fault: the bits of `mask` read on the bus as `high` says, whatever the register holds
  // (mask 0 mends them). Any address a model of the FPGA answers may carry stuck bits;
  // models with storage of their own pass their reads through StuckRead.
  void StickBits(BusAddr addr, uint32_t mask, bool high);
  uint32_t StuckRead(BusAddr addr, uint32_t value) const {
    if (stuck_.empty()) return value;
    const auto it = stuck_.find(addr);
    return it == stuck_.end() ? value : (value & ~it->second.mask) | it->second.level;
  }

  // SocketStatePort: socket s (1-4) is on while register 6 bit 12 + (4 - s) is set.
  uint32_t StateGet(uint32_t socket) override;
  void StateSet(uint32_t state, uint32_t socket) override;

  // Whether the model has a register at addr.
  bool Defines(BusAddr addr) const { return Find(addr) != nullptr; }

 private:
  struct Register {
    Def def;
    uint32_t value;
    std::vector<WriteHook> on_write;
    ReadHook on_read;
  };
  Register* Find(BusAddr addr);
  const Register* Find(BusAddr addr) const;
  static bool Answers(const Def& def, Width w);

  struct Stuck {
    uint32_t mask, level;
  };
  std::unordered_map<BusAddr, Register> regs_;
  std::vector<BusAddr> pages_;
  std::unordered_map<BusAddr, Stuck> stuck_;
};

}  // namespace sim
