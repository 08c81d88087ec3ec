/*
 * Stands in for the processor's own services: a nesting counter for interrupt masking, spins that
 * only advance virtual time, and register reads passed to an installed callback.
 */
#include "bus/Cpu.h"

#include <cstdio>

#include "clock/Clock.h"
#include "contract/Contract.h"

namespace {
unsigned g_mask_depth = 0;
sim::SprReader g_spr_reader = nullptr;
}  // namespace

IrqGuard::IrqGuard() { ++g_mask_depth; }
IrqGuard::~IrqGuard() { --g_mask_depth; }
unsigned IrqMaskDepth() { return g_mask_depth; }

void Spin(uint32_t n) { sim::clock::Advance(sim::clock::Nanos{n} * sim::clock::kSpinCost); }

void DataCacheFlushLine(uint32_t) {}

uint32_t ReadSpr(uint32_t n) {
  // Stays false when no reader is installed, so that case is reported like an unknown register.
  bool known = false;
  const uint32_t v = g_spr_reader ? g_spr_reader(n, known) : 0;
  if (!known) {
    char text[64];
    std::snprintf(text, sizeof text, "cpu: read of special-purpose register %u", static_cast<unsigned>(n));
    sim::ContractViolation(text);
  }
  return v;
}

void sim::SetSprReader(SprReader reader) { g_spr_reader = reader; }
