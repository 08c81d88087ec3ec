/*
 * Routes each bus access to the device that claimed its address, through a two-level table that
 * MapDevice fills and UnmapDevice clears. An access is counted, then charged to the virtual clock,
 * and only then handed to the device, so events that fall due during the access run before the
 * device answers. Accesses that no device accepts are reported as contract breaks, and the code
 * then carries on with a fallback if the report returns.
 */
#include "bus/Bus.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace sim {
namespace {

struct Slot {
  BusDevice* dev = nullptr;
  bool fpga_cs = false;
};
using Level2 = std::array<Slot, 256>;  // 256-byte grain within a 64 KiB block

// The upper 16 address bits pick a block and the next 8 a slot: 0xFA400304 is block 0xFA40, slot
// 0x03. Blocks stay null until something is mapped in them, so Find must test for null first.
struct Map {
  std::array<std::unique_ptr<Level2>, 65536> level1;
  uint64_t total = 0;
};

Map& M() {
  static Map map;
  return map;
}

const char* WidthName(Width w) {
  switch (w) {
    case Width::k8: return "8-bit";
    case Width::k16: return "16-bit";
    default: return "32-bit";
  }
}

void Break(const char* what, BusAddr addr, Width w, Dir d, const BusDevice* dev) {
  char text[160];
  std::snprintf(text, sizeof text, "bus: %s %s %s at 0x%08X%s%s", what, WidthName(w),
                d == Dir::kRead ? "read" : "write", static_cast<unsigned>(addr),
                dev ? " in " : "", dev ? dev->Name().c_str() : "");
  ContractViolation(text);
}

inline const Slot* Find(BusAddr addr) {
  const Level2* l2 = M().level1[addr >> 16].get();
  if (!l2) return nullptr;
  const Slot& s = (*l2)[(addr >> 8) & 0xFF];
  return s.dev ? &s : nullptr;
}

inline uint32_t DoRead(BusAddr addr, Width w) {
  ++M().total;
  const Slot* s = Find(addr);
  if (!s) {
    clock::Advance(clock::kBusAccessBase);
    Break("unmapped", addr, w, Dir::kRead, nullptr);
    // A failed read yields all ones in the access width, for example 0xFFFF for 16 bits.
    return LaneMask(w);
  }
  clock::Advance(s->fpga_cs ? clock::FpgaAccessCost() : clock::kBusAccessBase);
  ++s->dev->counts.n[0][static_cast<unsigned>(w)];
  uint32_t v = 0;
  if (!s->dev->Read(addr, w, v)) {
    Break("undeclared", addr, w, Dir::kRead, s->dev);
    return LaneMask(w);
  }
  return v & LaneMask(w);
}

inline void DoWrite(BusAddr addr, Width w, uint32_t value) {
  ++M().total;
  const Slot* s = Find(addr);
  if (!s) {
    clock::Advance(clock::kBusAccessBase);
    Break("unmapped", addr, w, Dir::kWrite, nullptr);
    return;
  }
  clock::Advance(s->fpga_cs ? clock::FpgaAccessCost() : clock::kBusAccessBase);
  // Counted before the device decides, so refused accesses show up in its counts too.
  ++s->dev->counts.n[1][static_cast<unsigned>(w)];
  if (!s->dev->Write(addr, w, value & LaneMask(w))) Break("undeclared", addr, w, Dir::kWrite, s->dev);
}

}  // namespace

uint64_t AccessCounts::Total() const {
  uint64_t t = 0;
  for (const auto& dir : n)
    for (uint64_t c : dir) t += c;
  return t;
}

BusDevice::~BusDevice() = default;

void MapDevice(BusAddr base, uint32_t size, BusDevice* dev, bool on_fpga_chip_select) {
  // The sum is taken in 64 bits so that a range may end exactly at the top of the address space:
  // 0xFFFFFF00 + 0x100 is accepted, where 32 bits would wrap to 0. The loop counter below is
  // 64-bit for the same reason.
  if ((base & 0xFF) || (size & 0xFF) || size == 0 || uint64_t{base} + size > (uint64_t{1} << 32)) {
    char text[120];
    std::snprintf(text, sizeof text, "bus: %s mapped at 0x%08X size 0x%X, not on 256-byte grain",
                  dev->Name().c_str(), static_cast<unsigned>(base), static_cast<unsigned>(size));
    ContractViolation(text);
    return;
  }
  for (uint64_t a = base; a < uint64_t{base} + size; a += 256) {
    auto& l2 = M().level1[a >> 16];
    if (!l2) l2 = std::make_unique<Level2>();
    Slot& s = (*l2)[(a >> 8) & 0xFF];
    // A device may map its own range again, which only updates the chip-select flag. A slot owned
    // by another device keeps its first owner, and the rest of the range is still mapped.
    if (s.dev && s.dev != dev) {
      char text[160];
      std::snprintf(text, sizeof text, "bus: %s overlaps %s at 0x%08X", dev->Name().c_str(),
                    s.dev->Name().c_str(), static_cast<unsigned>(a));
      ContractViolation(text);
      continue;
    }
    s.dev = dev;
    s.fpga_cs = on_fpga_chip_select;
  }
}

// Walks the whole table, since devices keep no list of their ranges. Emptied blocks stay
// allocated.
void UnmapDevice(BusDevice* dev) {
  for (auto& l2 : M().level1) {
    if (!l2) continue;
    for (Slot& s : *l2)
      if (s.dev == dev) s = Slot{};
  }
}

void UnmapAll() {
  for (auto& l2 : M().level1) l2.reset();
}

BusDevice* DeviceAt(BusAddr addr) {
  const Slot* s = Find(addr);
  return s ? s->dev : nullptr;
}

uint64_t TotalAccesses() { return M().total; }
// Clears the overall total only; the counts kept in each device are left alone.
void ResetAccessCounts() { M().total = 0; }

}  // namespace sim

namespace bus {
using sim::Width;
uint8_t Read8(BusAddr addr) { return static_cast<uint8_t>(sim::DoRead(addr, Width::k8)); }
uint16_t Read16(BusAddr addr) { return static_cast<uint16_t>(sim::DoRead(addr, Width::k16)); }
uint32_t Read32(BusAddr addr) { return sim::DoRead(addr, Width::k32); }
void Write8(BusAddr addr, uint8_t value) { sim::DoWrite(addr, Width::k8, value); }
void Write16(BusAddr addr, uint16_t value) { sim::DoWrite(addr, Width::k16, value); }
void Write32(BusAddr addr, uint32_t value) { sim::DoWrite(addr, Width::k32, value); }
}  // namespace bus
