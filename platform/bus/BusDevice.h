// The model side of the bus: a device claims address ranges and answers the widths it
// declares. Byte lanes are big-endian: within a register of width R at address A, an
// access of width W at A + k touches bits (R - k - W) * 8 + W * 8 - 1 down to
// (R - k - W) * 8 (a 16-bit access at A is bits 31-16 of a 32-bit register at A).
//
// Dispatch takes no allocation and no scan per access; mapping has 256-byte grain.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bus/BusAddr.h"

namespace sim {

enum class Width : uint8_t { k8 = 0, k16 = 1, k32 = 2 };

constexpr unsigned Bytes(Width w) { return 1u << static_cast<unsigned>(w); }
constexpr unsigned Bits(Width w) { return 8u * Bytes(w); }

// Bit position of the least significant bit that an access of width w at byte offset
// `offset` within a register of `reg_bytes` bytes touches.
constexpr unsigned LaneShift(unsigned reg_bytes, unsigned offset, Width w) {
  return (reg_bytes - offset - Bytes(w)) * 8u;
}
constexpr uint32_t LaneMask(Width w) { return w == Width::k32 ? 0xFFFFFFFFu : (1u << Bits(w)) - 1u; }
// The value an access reads from a register holding `reg`.
constexpr uint32_t ExtractLane(uint32_t reg, unsigned reg_bytes, unsigned offset, Width w) {
  return (reg >> LaneShift(reg_bytes, offset, w)) & LaneMask(w);
}
// The register after an access writes `value` into its lane.
constexpr uint32_t MergeLane(uint32_t reg, unsigned reg_bytes, unsigned offset, Width w, uint32_t value) {
  const unsigned shift = LaneShift(reg_bytes, offset, w);
  const uint32_t mask = LaneMask(w) << shift;
  return (reg & ~mask) | ((value << shift) & mask);
}

enum class Dir : uint8_t { kRead = 0, kWrite = 1 };

struct AccessCounts {
  std::array<std::array<uint64_t, 3>, 2> n{};  // [direction][width]
  uint64_t Total() const;
  uint64_t Of(Dir d, Width w) const { return n[static_cast<unsigned>(d)][static_cast<unsigned>(w)]; }
};

class BusDevice {
 public:
  virtual ~BusDevice();
  virtual std::string Name() const = 0;
  // false: no register or memory of that width at that address.
  virtual bool Read(BusAddr addr, Width w, uint32_t& value) = 0;
  virtual bool Write(BusAddr addr, Width w, uint32_t value) = 0;

  AccessCounts counts;
};

// Claims [base, base + size) for dev; base and size must be multiples of 256. An access
// costs the FPGA chip select's time when on_fpga_chip_select, else the base access time.
// Overlapping a mapped range is a contract break.
void MapDevice(BusAddr base, uint32_t size, BusDevice* dev, bool on_fpga_chip_select);
// Releases every range of dev (a device must unmap before it dies).
void UnmapDevice(BusDevice* dev);
void UnmapAll();
// The device that owns addr, or null.
BusDevice* DeviceAt(BusAddr addr);
// Accesses since start (or the last reset), all devices, unmapped ones included.
uint64_t TotalAccesses();
void ResetAccessCounts();

}  // namespace sim
