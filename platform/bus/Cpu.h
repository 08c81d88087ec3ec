// Processor services the module uses beside the bus: interrupt masking, busy spins and
// special-purpose registers. Device models can see whether interrupts are masked.
#pragma once

#include <cstdint>

// Masks external interrupts for its lifetime. Guards nest; the outermost restores.
class IrqGuard {
 public:
  IrqGuard();
  ~IrqGuard();
  IrqGuard(const IrqGuard&) = delete;
  IrqGuard& operator=(const IrqGuard&) = delete;
};

// Nesting depth of IrqGuard: nonzero while interrupts are masked.
unsigned IrqMaskDepth();

// Spins n turns. A platform call, so that no optimiser removes it; costs virtual time.
void Spin(uint32_t n);

// Writes the data-cache line holding address back to memory (dcbf). The simulation has
// no cache: nothing happens.
void DataCacheFlushLine(uint32_t address);

// Reads special-purpose register n (mfspr). The board model answers the registers it has.
uint32_t ReadSpr(uint32_t n);

namespace sim {
// The board model installs the answer to ReadSpr; without one a read is a contract break.
using SprReader = uint32_t (*)(uint32_t n, bool& known);
void SetSprReader(SprReader reader);
}  // namespace sim
