// The controller board's address map: where each model sits on the bus and what the
// host's address getters answer.
#pragma once

#include <cstdint>

#include "bus/BusAddr.h"

namespace sim::addr {

// The processor's internal memory map (IMMR base) and the memory controller in it.
constexpr BusAddr kImmrBase = 0xFA200000;
constexpr uint32_t kImmrSpr = 638;
constexpr uint32_t kPvrSpr = 287;  // processor version
constexpr BusAddr kBr0 = kImmrBase + 0x100;
constexpr BusAddr kOr0 = kImmrBase + 0x104;
constexpr BusAddr kBr3 = kImmrBase + 0x118;
constexpr BusAddr kOr3 = kImmrBase + 0x11C;
// CPM timer 1 counter: 16-bit, one count per microsecond.
constexpr BusAddr kTimer1Count = kImmrBase + 0x99C;

// The FPGA's chip select. BaseAddrGet answers kFpgaBase.
constexpr BusAddr kFpgaBase = 0xFA400000;
// The scope-pin register: register 6's address with its low half 0x000C.
constexpr BusAddr kScopeReg = kFpgaBase + 0x000C;
// FPGA register id n (0-31), as FPGARegAddrGet answers it.
constexpr BusAddr kFpgaRegBase = kFpgaBase + 0x400;
constexpr uint32_t kFpgaRegCount = 32;
constexpr BusAddr FpgaReg(uint32_t id) { return kFpgaRegBase + 4 * id; }

// The data ports and the compare registers, 16-bit.
constexpr BusAddr kGangPort = kFpgaBase + 0x300;
constexpr BusAddr kSinglePort = kFpgaBase + 0x304;
constexpr BusAddr kCompareData = kFpgaBase + 0x308;
constexpr BusAddr kCompareMask = kFpgaBase + 0x30C;

// The page state machine's registers and memories.
constexpr BusAddr kStateMachineFirst = kFpgaBase + 0x80;
constexpr BusAddr kStateMachineLast = kFpgaBase + 0xB3;
constexpr BusAddr kStateMachineExtra = kFpgaBase + 0x250;
constexpr BusAddr kPageBuffer0 = kFpgaBase + 0x10000;
constexpr BusAddr kAddressSlots = kFpgaBase + 0x12000;
constexpr BusAddr kPageBuffer1 = kFpgaBase + 0x14000;
constexpr BusAddr kBitErrorRecords = kFpgaBase + 0x16000;
constexpr BusAddr kStreamBuffer = kFpgaBase + 0x18000;
constexpr uint32_t kStreamBufferBytes = 0x4800;

// Mass storage and its ring window.
constexpr BusAddr kMassStorage0 = 0xFA800218;
constexpr BusAddr kMassStorage1 = 0xFA800228;
constexpr BusAddr kMassStorage2 = 0xFA800240;
constexpr BusAddr kRingWindow = 0xFA824000;

}  // namespace sim::addr
