// The programmer hardware services: the host pointer for code that has no object of
// its own, the controller board and the FPGA chip select's timing, the FPGA registers
// the module needs, the active sockets, the host's error and log operations, the last
// failure of each socket, and the last-in-first-out buffer that holds the algorithm
// object, the NAND interface and the scheme.
//
// One instance, theLM_Phapi, constant-initialised, so that it is ready before any
// static initialiser (the scheme registrations) runs. It initialises itself when a
// host is registered or on first use; an entry that needs the registers or the host
// first initialises when that has not happened yet.
//
// Sockets: DUT d (0-3) sits in socket 4 - d; a DUT mask has bit d for DUT d, a socket
// mask bit s - 1 for socket s.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AlgorithmTypes.h"
#include "ProgAPI.h"
#include "bus/BusAddr.h"

constexpr uint32_t MAX_SOCKET_NUM = 4;

class BadBlockMgr;

class LM_Phapi {
 public:
  using DEV_OP_E = AlgorithmTypes::DEV_OP_E;
  using OSC_FREQ_E = AlgorithmTypes::OSC_FREQ_E;

  static constexpr uint32_t kStaticWaitStates = 8;
  static constexpr uint32_t kMaxInitCallbacks = 10;
  // The object buffer: at most 14 elements in 14,336 bytes, each aligned for any type.
  static constexpr uint32_t kBufBytes = 14336;
  static constexpr uint32_t kBufMaxElements = 14;
  static constexpr uint32_t kBufAlign = alignof(std::max_align_t);

  struct SocketFail {
    DEV_OP_E op;
    uint64_t value;
  };

  constexpr LM_Phapi() = default;

  // Registration and initialisation.
  // Nothing for null; else keeps p and initialises when not yet done.
  static void LMRegisterAPI(FlashProgAPI* p);
  // Registers, board, "Debug Messages in Eventlog", fail records, then the callbacks.
  // Without a host: nothing. An unknown board raises ERR_BOARD_TYPE and leaves the
  // services uninitialised.
  static void Initialize();
  // At most kMaxInitCallbacks; more are traced and dropped.
  static void InitCallbackSet(void (*fn)());

  // With a host, its ExceptionThrow (no return); without one, traced, and returns.
  static void ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* msg);

  // Sockets.
  static uint16_t ActiveDUTMaskGet();
  static uint16_t ActiveSocketMaskGet();
  // *dut = the one-socket port's DUT number (1-4); answers whether single-socket mode is on.
  static bool ActiveReadDUTGet(uint16_t* dut);
  // *socket = 5 - that DUT number.
  static bool ActiveReadSocketGet(uint16_t* socket);
  // mask above 15: ERR_ARG_RANGE.
  static void SetGangSktMode(uint16_t mask);
  // dut above 4: ERR_ARG_RANGE; 0 selects no DUT.
  static void SetSingleSktMode(uint16_t dut);

  // Fail records, one per DUT.
  static void SocketFailStatusSet(DEV_OP_E op, uint8_t mask, uint64_t value);
  // dut outside 0-3: ERR_ASSERT.
  static void SocketFailStatusGet(int dut, DEV_OP_E& op, uint64_t& value);
  static void SocketFailStatusClear();

  // Register helpers (read-modify-write of the bits named).
  static void SetNandLegacyMode(bool on);
  static void EnableHWByteSwap(bool on);
  // on is inverted while hardware byte swap is off.
  static void EnableAddressShift(bool on);
  // 1: 32-bit shift, 0: plain shift, other: neither.
  static void Set32BitAddressShift(int mode);
  static void SetGNGWSBit(bool on);
  static void ScopePinSet(bool on);
  static void OSC_Control_A31(bool on, OSC_FREQ_E freq);
  static uint16_t FPGAVerGet();
  static BusAddr SingleSktBaseAddrGet();
  static BusAddr GangSktBaseAddrGet();

  // Wait states of the FPGA's chip select: 0-15, or -1 for the value found at
  // initialisation. Unknown board: ERR_BOARD_TYPE, nothing written.
  static void SetFPGAAccessWS(int ws);

  // Milliseconds from the kernel's microsecond clock, counting its wraps.
  static uint32_t ClockMS();

  // The object buffer. A refusal raises ERR_ALIGNED_BUF and places nothing; without a
  // host it answers null.
  static void* AlignedBufGet(uint32_t size);
  // Removes the newest element whatever p is; with none in place, traced and ignored.
  static void AlignedBufFree(void* p);
  static uint32_t AlignedBufElements();
  // The largest end of the buffer's elements since start: what the composite schemes
  // need of its 14,336 bytes.
  static uint32_t AlignedBufHighWater();

  // Test only: back to the static-initialised state.
  static void TestReset();

  static inline constinit bool m_initialized = false;
  static inline constinit FlashProgAPI* m_flashapi_p = nullptr;

  // The scheme in use. Kept for the debugger; nothing reads it.
  static void RegisterAPI(BadBlockMgr* scheme) { m_BBMgr_p = scheme; }
  static inline constinit BadBlockMgr* m_BBMgr_p = nullptr;

  uint32_t m_WaitStates = kStaticWaitStates;  // found at initialisation
  uint32_t m_BoardType = 0;                   // 0 unknown, 1 or 2
  BusAddr m_FpgaReg6 = 0;
  BusAddr m_FpgaReg5 = 0;
  BusAddr m_FpgaReg8 = 0;
  BusAddr m_FpgaReg21 = 0;
  BusAddr m_FpgaReg26 = 0;
  BusAddr m_FpgaReg12 = 0;
  BusAddr m_ScopeReg = 0;
  BusAddr m_SingleSktBase = 0;
  BusAddr m_GangSktBase = 0;
  BusAddr m_CompareDataReg = 0;
  BusAddr m_CompareMaskReg = 0;
  bool m_DebugMsgInEvtLog = false;
  SocketFail m_SocketFail[MAX_SOCKET_NUM] = {};

 private:
  static void InitOnFirstUse();
  static void AlignedBufReset();
  static void DetectBoard();
};

extern constinit LM_Phapi theLM_Phapi;

// Lazy initialisation, then the host's ExceptionThrow; never returns. Without a host the
// error is traced and the host-abort exception thrown here. Assertions go through it.
[[noreturn]] void ExcErrorMsg(uint32_t code, uint16_t line, const char* file, const char* msg);
// Posts text to the event log line by line, in pieces of at most 85 characters.
void Post2EvtLog(const char* text);
// Formats (cut at 999 characters) to the event log when the services are initialised
// and "Debug Messages in Eventlog" is set, else to the kernel's debug channel; answers
// the length passed on.
int fc_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lazy initialisation, then the host's SysEvtChk (0 without a host).
uint32_t SysEvtChk();
// Lazy initialisation, then the port addresses.
BusAddr SingleSktBaseAddrGet();
BusAddr GangSktBaseAddrGet();

// Allocation bookkeeping for tracing leaks.
void AddMallocInfo(void* p, int line, const char* file);
void RemoveMallocInfo(void* p);
void DumpMallocInfo();
// Test only: an empty list, as the static initialiser leaves it.
void MallocInfoTestReset();
