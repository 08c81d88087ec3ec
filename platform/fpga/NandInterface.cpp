/*
 * Turns the processor's port accesses and the host's pin and supply calls into strobes and levels
 * on up to four NAND chip models. Write hooks copy the register bits that matter into members, so
 * a strobe works from these copies. Route keeps a compact list of the active DUTs that hold a chip
 * and must run again whenever register 6 or a socket changes. Chip enables follow the host's pins,
 * or the control register in legacy mode, and a second bus master can keep a processor cycle from
 * the chips altogether.
 */
#include "fpga/NandInterface.h"

#include <stdexcept>
#include <string>

#include "fpga/Registers.h"
#include "nand/NandChip.h"

namespace sim {
namespace {

constexpr uint32_t kPinFirstAdx = 160;
constexpr uint32_t kPinLastAdx = 191;
constexpr uint32_t kCePin = PIN_CE;
constexpr uint32_t kWpPin = PIN_WP;
constexpr BusAddr kPortsPage = addr::kGangPort & ~BusAddr{0xFF};

void CheckAdxPin(const char* field, uint32_t pin) {
  if (pin < kPinFirstAdx || pin > kPinLastAdx)
    throw std::invalid_argument(std::string(field) + ": " + std::to_string(pin) + " is outside 160-191");
}

}  // namespace

void ValidateAdapterConfig(const AdapterConfig& c) {
  CheckAdxPin("adapter.cle_pin", c.cle_pin);
  CheckAdxPin("adapter.ale_pin", c.ale_pin);
  // With a shared pin one control bit would raise CLE and ALE together, and no cycle could be a
  // plain command or address.
  if (c.ale_pin == c.cle_pin)
    throw std::invalid_argument("adapter.ale_pin: " + std::to_string(c.ale_pin) + " is the CLE pin too");
  if (c.bus_width != 8 && c.bus_width != 16)
    throw std::invalid_argument("adapter.bus_width: " + std::to_string(c.bus_width) + " is not 8 or 16");
}

// The caller passes `field` with its trailing dot, as Insert does with "socket2.", so that the
// message names the full path.
void CheckChipFitsAdapter(const nand::ChipConfig& chip, const AdapterConfig& adapter, const std::string& field) {
  if (chip.geometry.bus_width != adapter.bus_width)
    throw std::invalid_argument(field + "geometry.bus_width: " + std::to_string(chip.geometry.bus_width) +
                                " does not fit the adapter's " + std::to_string(adapter.bus_width) + "-bit bus");
}

NandInterface::NandInterface(FpgaRegisters& regs, const AdapterConfig& config)
    : regs_(regs),
      config_(config),
      cle_mask_(0),
      ale_mask_(0),
      data_mask_(0xFFFF) {
  ValidateAdapterConfig(config);
  // The validated pin range keeps the shift within 0 to 31; pin 189 gives bit 29, mask 0x20000000.
  cle_mask_ = 1u << (config.cle_pin - kPinFirstAdx);
  ale_mask_ = 1u << (config.ale_pin - kPinFirstAdx);
  data_mask_ = config.bus_width == 8 ? 0x00FF : 0xFFFF;

  using namespace fpga_reg;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const BusAddr data = addr::FpgaReg(kDutData0 + d);
    regs_.Define({data, Width::k16});
    regs_.OnWrite(data, [this, d](uint32_t, uint32_t v) { dut_data_[d] = static_cast<uint16_t>(v); });
    const BusAddr back = addr::FpgaReg(kReadBack13 + d);
    regs_.Define({back, Width::k16, true});
    regs_.OnRead(back, [this, d](uint32_t) { return uint32_t{read_back_[d]}; });
  }
  const BusAddr control = addr::FpgaReg(kControl4);
  regs_.Define({control, Width::k32});
  // In legacy mode a control write moves the chip enables at once; the CLE and ALE bits take
  // effect only at the next strobe.
  regs_.OnWrite(control, [this](uint32_t, uint32_t v) {
    control_ = v;
    if (LegacyMode()) DriveLegacyCe();
  });
  const BusAddr select = addr::FpgaReg(kDataSelect7);
  regs_.Define({select, Width::k16});
  regs_.OnWrite(select, [this](uint32_t, uint32_t v) { select_ = v; });
  const BusAddr level = addr::FpgaReg(kPinLevel9);
  regs_.Define({level, Width::k16});
  // The stored value is trimmed at the write, so 0x1234 reads back as 0x34.
  regs_.OnWrite(level, [this, level](uint32_t, uint32_t v) { regs_.Set(level, v & 0xFF); });
  regs_.Define({addr::FpgaReg(kExtPinOut27), Width::k32});
  regs_.Define({addr::kPinRouting, Width::k32});

  // The skeleton's registers whose bits the ports obey.
  const BusAddr sockets = addr::FpgaReg(kSockets6);
  regs_.OnWrite(sockets, [this](uint32_t, uint32_t v) {
    sockets_ = v;
    Route();
  });
  regs_.OnWrite(addr::FpgaReg(kOscillator8), [this](uint32_t, uint32_t v) { pin_ctrl_ = v; });
  regs_.OnWrite(addr::FpgaReg(kNandMode26), [this](uint32_t before, uint32_t v) {
    // The copy must change before DriveChip runs, which asks LegacyMode where the enables come
    // from. Other mode bits leave the enables alone.
    mode_ = v;
    if ((before ^ v) & kModeLegacy)
      for (uint32_t d = 0; d < kDuts; ++d) DriveChip(d);
  });
  // The hooks see only later writes, so the copies start from what the registers already hold.
  sockets_ = regs_.Reg(kSockets6);
  pin_ctrl_ = regs_.Reg(kOscillator8);
  mode_ = regs_.Reg(kNandMode26);
  Route();

  MapDevice(kPortsPage, 0x100, this, true);
}

NandInterface::~NandInterface() { UnmapDevice(this); }

void NandInterface::Insert(uint32_t dut, nand::Chip* chip) {
  if (dut >= kDuts) throw std::invalid_argument("dut: " + std::to_string(dut) + " is not 0-3");
  if (chip) CheckChipFitsAdapter(chip->config(), config_, "socket" + std::to_string(SocketOfDut(dut)) + ".");
  // Both checks come first, so a throw leaves the old chip in place. A new chip then gets the
  // present power, WP# and CE# levels before Route lets strobes reach it.
  socket_[dut].chip = chip;
  DriveChip(dut);
  Route();
}

bool NandInterface::CeHigh(uint32_t pin) const {
  const auto it = ce_high_.find(pin);
  // A pin the host has not driven yet counts as high, which leaves its die disabled.
  return it == ce_high_.end() || it->second;
}

void NandInterface::DriveChip(uint32_t dut) {
  nand::Chip* chip = socket_[dut].chip;
  if (!chip) return;
  chip->SetPower(powered_);
  chip->SetWp(!wp_high_);
  const auto& dies = chip->config().dies;
  for (uint32_t i = 0; i < dies.size(); ++i) {
    // CE# is active low, hence the inversion below. In legacy mode control bits 0-3 of 1110 enable
    // every die of DUT 0 and disable those of the other three.
    const bool high = LegacyMode() ? (control_ >> dut & 1) != 0 : CeHigh(dies[i].ce_pin);
    chip->SetCe(i, !high);
  }
}

void NandInterface::DriveLegacyCe() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    nand::Chip* chip = socket_[d].chip;
    if (!chip) continue;
    const bool low = (control_ >> d & 1) == 0;
    for (uint32_t i = 0; i < chip->config().dies.size(); ++i) chip->SetCe(i, low);
  }
}

void NandInterface::PinChanged(PIN_NAME_E pin, PIN_LEVEL_E level) {
  const bool high = level != PIN_LOW;
  if (pin == kWpPin) {
    wp_high_ = high;
    for (Socket& s : socket_)
      if (s.chip) s.chip->SetWp(!high);
    return;
  }
  // Remembered even in legacy mode, where it drives nothing, so that DriveChip finds the pin's
  // level when that mode ends.
  ce_high_[pin] = high;
  if (LegacyMode()) return;
  for (Socket& s : socket_) {
    if (!s.chip) continue;
    s.chip->SetCePin(pin, high);
    // Pin 8 reaches die 0 of every package, whatever its own CE pin.
    if (pin == kCePin) s.chip->SetCe(0, !high);
  }
}

void NandInterface::SupplyChanged(unsigned supply, uint16_t level) {
  if (supply >= supply_on_.size()) return;
  supply_on_[supply] = level != 0;
  const bool powered = supply_on_[1] && supply_on_[3];
  // Only a change of the combined state reaches the chips: supply 1 alone does nothing, adding
  // supply 3 powers them all, and losing either one cuts the power.
  if (powered == powered_) return;
  powered_ = powered;
  for (Socket& s : socket_)
    if (s.chip) s.chip->SetPower(powered);
}

uint32_t NandInterface::StateGet(uint32_t socket) { return regs_.StateGet(socket); }

void NandInterface::StateSet(uint32_t state, uint32_t socket) {
  regs_.StateSet(state, socket);
  // Register 6 is read back and routed before returning, so the next port access already uses the
  // new sockets.
  sockets_ = regs_.Reg(fpga_reg::kSockets6);
  Route();
}

void NandInterface::Route() {
  // A register value of 0x5000 makes DUT 0 and 2 active. If only DUT 2 holds a chip, the list has
  // one entry, while the other bus master is still told of both.
  active_ = (sockets_ >> 12) & 0xF;
  routes_ = 0;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(active_ >> d & 1) || !socket_[d].chip) continue;
    route_dut_[routes_] = d;
    route_chip_[routes_] = socket_[d].chip;
    ++routes_;
  }
  if (share_) share_->SocketsRouted(active_);
}

void NandInterface::GangWrite(uint16_t value) {
  // Counted before the checks below, so a refused or suppressed strobe counts too.
  ++gang_writes_;
  if (share_ && share_->ProcessorCycleRefused("gang write")) return;
  // The legacy adapter's data-pin drive puts the value on the bus without a strobe.
  if (LegacyMode() && (pin_ctrl_ & kPinCtrlDataDrive)) return;
  const bool cle = (control_ & cle_mask_) != 0;
  const bool ale = (control_ & ale_mask_) != 0;
  const uint16_t v = static_cast<uint16_t>(value & data_mask_);
  // When no active DUT has its select bit set, all of them get the same value and the per-DUT
  // choice is skipped.
  if ((select_ & active_) == 0) {
    for (uint32_t i = 0; i < routes_; ++i) route_chip_[i]->Write(cle, ale, v);
    return;
  }
  for (uint32_t i = 0; i < routes_; ++i) {
    const uint32_t d = route_dut_[i];
    const uint16_t own = static_cast<uint16_t>(dut_data_[d] & data_mask_);
    route_chip_[i]->Write(cle, ale, (select_ >> d & 1) ? own : v);
  }
}

uint16_t NandInterface::GangRead() {
  ++gang_reads_;
  // A refused read returns before the loop, so the read-back registers keep the words of the last
  // read that went through.
  if (share_ && share_->ProcessorCycleRefused("gang read")) return 0;
  if (LegacyMode() && (pin_ctrl_ & kPinCtrlDataDrive)) return 0;
  const bool cle = (control_ & cle_mask_) != 0;
  const bool ale = (control_ & ale_mask_) != 0;
  const bool per_socket = (mode_ & kModePerSocketCompare) != 0;
  const uint16_t care = static_cast<uint16_t>(~mask_);
  uint16_t result = 0;
  // Walks all four DUTs instead of the routed list, because an inactive one must latch 0xFFFF and
  // an active empty socket, which also reads 0xFFFF, still takes part in the compare.
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(active_ >> d & 1)) {
      read_back_[d] = 0xFFFF;
      continue;
    }
    nand::Chip* chip = socket_[d].chip;
    const uint16_t word = chip ? chip->Read(cle, ale) : uint16_t{0xFFFF};
    read_back_[d] = word;
    const uint16_t expected = per_socket ? dut_data_[d] : compare_;
    // With mask 0xFF00 only the low byte counts: 0x01E0 against 0x00E0 matches, while 0x00E1 on
    // DUT 2 sets result bit 0x4.
    if ((word ^ expected) & care) result = static_cast<uint16_t>(result | 1u << d);
  }
  return result;
}

bool NandInterface::Read(BusAddr a, Width w, uint32_t& value) {
  if (w != Width::k16) return false;
  switch (a) {
    case addr::kGangPort: value = GangRead(); return true;
    case addr::kSinglePort: {
      // The one-socket port strobes every active DUT as well, so this read also replaces the
      // read-back words of the others; only the choice of the answer differs.
      GangRead();
      const uint32_t dut = (sockets_ >> 8) & 3;
      value = (active_ >> dut & 1) ? read_back_[dut] : 0xFFFF;
      return true;
    }
    case addr::kCompareData: value = regs_.StuckRead(a, compare_); return true;
    case addr::kCompareMask: value = regs_.StuckRead(a, mask_); return true;
    default: return false;
  }
}

bool NandInterface::Write(BusAddr a, Width w, uint32_t value) {
  // Other widths are left unanswered, and so is a write to the one-socket port, which falls to the
  // default case.
  if (w != Width::k16) return false;
  switch (a) {
    case addr::kGangPort: GangWrite(static_cast<uint16_t>(value)); return true;
    case addr::kCompareData: compare_ = static_cast<uint16_t>(value); return true;
    case addr::kCompareMask: mask_ = static_cast<uint16_t>(value); return true;
    default: return false;
  }
}

}  // namespace sim
