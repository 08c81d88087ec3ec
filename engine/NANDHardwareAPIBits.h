// Bits of the page state machine's and the mass-storage interface's registers, shared by
// the driver's state-machine and stream halves.
#pragma once

#include <cstdint>

namespace sm_bits {

// SM control/status.
constexpr uint32_t kCtrlBusy = 0x1;
constexpr uint32_t kCtrlDutBusy = 0xF0;
constexpr uint32_t kCtrlProgram = 0x100;
constexpr uint32_t kCtrlCompare = 0x200;
constexpr uint32_t kCtrlCompareContinued = 0x400;
constexpr uint32_t kCtrlReset = 0x10000;
constexpr uint32_t kCtrlDataInput1 = 0x20000;
// SM configuration.
constexpr uint32_t kCfgTwoCycleRead = 0x10;
constexpr uint32_t kCfgInterleavedVerify = 0x20;
// SM length.
constexpr uint32_t kLenSecondBuffer = 0x20000000;

// Mass-storage control/status.
constexpr uint32_t kMsBusy = 0x400;
constexpr uint32_t kMsError0 = 0x800, kMsError1 = 0x1000, kMsError2 = 0x2000;
constexpr uint32_t kMsUpperHalf = 0x4000;
constexpr uint32_t kMsLoad = 0x20000;
constexpr uint32_t kMsAddrWrap = 0x800000;
constexpr uint32_t kMsPagesShift = 24;
constexpr uint32_t kMsPagesMask = 0x3Fu << kMsPagesShift;
constexpr uint32_t kMsMux = 0xC0000000;
constexpr uint32_t kMsMuxRing = 0x80000000;

// The mass-storage ring (ZK_PAGE_RAM_SIZE).
constexpr uint32_t kRingBytes = 0x4800;

}  // namespace sm_bits
