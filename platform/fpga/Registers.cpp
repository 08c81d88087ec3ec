#include "fpga/Registers.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "contract/Contract.h"

namespace sim {
namespace {

void Break(const char* what, BusAddr a) {
  char text[96];
  std::snprintf(text, sizeof text, "fpga: %s 0x%08X", what, static_cast<unsigned>(a));
  ContractViolation(text);
}

}  // namespace

void ValidateFpgaConfig(const FpgaConfig& c) {
  if (c.version > 0xFFFF) throw std::invalid_argument("fpga.version: " + std::to_string(c.version) + " is above 0xFFFF");
  if (c.revision > 0xFF) throw std::invalid_argument("fpga.revision: " + std::to_string(c.revision) + " is above 255");
}

FpgaRegisters::FpgaRegisters(const FpgaConfig& config) {
  ValidateFpgaConfig(config);
  using namespace fpga_reg;
  Define({addr::FpgaReg(kMode5), Width::k16});
  Define({addr::FpgaReg(kSockets6), Width::k16});
  Define({addr::FpgaReg(kOscillator8), Width::k32});
  Define({addr::FpgaReg(kVersion12), Width::k32, true, false, config.version | config.revision << 24});
  Define({addr::FpgaReg(kClock21), Width::k32, false, true});
  Define({addr::FpgaReg(kNandMode26), Width::k16});
  Define({addr::kScopeReg, Width::k16});
}

FpgaRegisters::~FpgaRegisters() { UnmapDevice(this); }

void FpgaRegisters::Define(const Def& def) {
  if ((def.width != Width::k16 && def.width != Width::k32) || regs_.count(def.addr)) {
    Break("register defined twice or of no register width at", def.addr);
    return;
  }
  regs_.emplace(def.addr, Register{def, def.initial, {}, {}});
  const BusAddr page = def.addr & ~BusAddr{0xFF};
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) {
    pages_.push_back(page);
    MapDevice(page, 0x100, this, true);
  }
}

void FpgaRegisters::OnWrite(BusAddr a, WriteHook hook) {
  if (Register* r = Find(a)) {
    r->on_write.push_back(std::move(hook));
  } else {
    Break("hook on an undefined register", a);
  }
}

void FpgaRegisters::OnRead(BusAddr a, ReadHook hook) {
  if (Register* r = Find(a)) {
    r->on_read = std::move(hook);
  } else {
    Break("hook on an undefined register", a);
  }
}

FpgaRegisters::Register* FpgaRegisters::Find(BusAddr a) {
  const auto it = regs_.find(a);
  return it == regs_.end() ? nullptr : &it->second;
}
const FpgaRegisters::Register* FpgaRegisters::Find(BusAddr a) const {
  const auto it = regs_.find(a);
  return it == regs_.end() ? nullptr : &it->second;
}

bool FpgaRegisters::Answers(const Def& def, Width w) {
  return w == def.width || (def.upper_half16 && w == Width::k16);
}

bool FpgaRegisters::Read(BusAddr a, Width w, uint32_t& value) {
  const Register* r = Find(a);
  if (!r || !Answers(r->def, w)) return false;
  const uint32_t stored = StuckRead(a, r->on_read ? r->on_read(r->value) : r->value);
  value = ExtractLane(stored, Bytes(r->def.width), 0, w);
  return true;
}

bool FpgaRegisters::Write(BusAddr a, Width w, uint32_t value) {
  Register* r = Find(a);
  if (!r || !Answers(r->def, w) || r->def.read_only) return false;
  const uint32_t before = r->value;
  r->value = MergeLane(before, Bytes(r->def.width), 0, w, value);
  for (const WriteHook& hook : r->on_write) hook(before, r->value);
  return true;
}

uint32_t FpgaRegisters::Get(BusAddr a) const {
  if (const Register* r = Find(a)) return r->value;
  Break("model read of an undefined register", a);
  return 0;
}

void FpgaRegisters::Set(BusAddr a, uint32_t value) {
  if (Register* r = Find(a)) {
    r->value = value & LaneMask(r->def.width);
  } else {
    Break("model write of an undefined register", a);
  }
}

void FpgaRegisters::StickBits(BusAddr a, uint32_t mask, bool high) {
  if (mask == 0) {
    stuck_.erase(a);
  } else {
    stuck_[a] = Stuck{mask, high ? mask : 0};
  }
}

uint32_t FpgaRegisters::StateGet(uint32_t socket) {
  const uint32_t bit = 1u << (12 + DutOfSocket(socket));
  return (Reg(fpga_reg::kSockets6) & bit) ? kSocketOn : kSocketOff;
}

void FpgaRegisters::StateSet(uint32_t state, uint32_t socket) {
  const uint32_t bit = 1u << (12 + DutOfSocket(socket));
  const uint32_t v = Reg(fpga_reg::kSockets6);
  SetReg(fpga_reg::kSockets6, state == kSocketOn ? v | bit : v & ~bit);
}

}  // namespace sim
