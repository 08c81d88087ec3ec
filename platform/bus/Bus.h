// The module's accessors of the board's 32-bit bus. On the target each is one volatile
// load or store of the given width; here it is dispatched to the device model that owns
// the address. An access nobody answers is a break of the platform's contract.
#pragma once

#include <cstdint>

#include "bus/BusAddr.h"

namespace bus {

uint8_t Read8(BusAddr addr);
uint16_t Read16(BusAddr addr);
uint32_t Read32(BusAddr addr);
void Write8(BusAddr addr, uint8_t value);
void Write16(BusAddr addr, uint16_t value);
void Write32(BusAddr addr, uint32_t value);

}  // namespace bus
