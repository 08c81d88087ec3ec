#include "LM_Phapi.h"

#include "ErrorCodes.h"
#include "HostAbort.h"
#include "SourceFile.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/Ticks.h"
#include "ose/dbgprintf.h"

constinit LM_Phapi theLM_Phapi;

namespace {

constexpr uint32_t kImmrSpr = 638;
constexpr uint32_t kBr0 = 0x100, kOr0 = 0x104, kBr3 = 0x118, kOr3 = 0x11C;
constexpr uint32_t kBaseField = 0xFFF00000;
constexpr uint32_t kFpgaBank = 0xFA400000;
constexpr uint32_t kScyMask = 0xF0;
constexpr uint32_t kOr3Bit15 = 0x8000;

// Register bits.
constexpr uint16_t kReg5GngWs = 1u << 7;
constexpr uint16_t kReg5SingleSkt = 1u << 9;
constexpr uint16_t kReg5OscOn = 1u << 12;
constexpr uint16_t kReg6ReadDut = 3u << 8;
constexpr uint16_t kReg6ByteSwap = 1u << 11;
constexpr uint16_t kReg6Duts = 0xFu << 12;
constexpr uint32_t kReg8OscOff = 1u << 31;
constexpr uint32_t kReg21OscCode = 0xFFu << 16;
constexpr uint16_t kReg26AddrShift = 1u << 1;
constexpr uint16_t kReg26Legacy = 1u << 4;
constexpr uint16_t kReg26Shift32 = 1u << 10;
constexpr uint16_t kScopePin = 1u << 7;

using InitCallback = void (*)();
constinit InitCallback g_callbacks[LM_Phapi::kMaxInitCallbacks] = {};
constinit uint32_t g_callback_count = 0;

// ClockMS: the microsecond clock's last reading and the milliseconds of its wraps.
constinit uint32_t g_last_us = 0;
constinit uint32_t g_wrap_ms = 0;

void Raise(uint32_t code, uint16_t line, const char* msg) { LM_Phapi::ExceptionThrow(code, line, THIS_MODULE, msg); }

void SetBits16(BusAddr reg, uint16_t bits, bool on) {
  const uint16_t v = bus::Read16(reg);
  bus::Write16(reg, on ? static_cast<uint16_t>(v | bits) : static_cast<uint16_t>(v & ~bits));
}
void SetBits32(BusAddr reg, uint32_t bits, bool on) {
  const uint32_t v = bus::Read32(reg);
  bus::Write32(reg, on ? v | bits : v & ~bits);
}

BusAddr ImmrBase() { return ReadSpr(kImmrSpr) & 0xFFFF0000u; }

}  // namespace

void LM_Phapi::InitOnFirstUse() {
  if (!m_initialized) Initialize();
}

void LM_Phapi::LMRegisterAPI(FlashProgAPI* p) {
  if (!p) return;
  m_flashapi_p = p;
  if (!m_initialized) Initialize();
}

void LM_Phapi::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  if (!api) return;
  LM_Phapi& s = theLM_Phapi;
  s.m_FpgaReg6 = api->FPGARegAddrGet(6);
  s.m_FpgaReg5 = api->FPGARegAddrGet(5);
  s.m_FpgaReg26 = api->FPGARegAddrGet(26);
  s.m_FpgaReg12 = api->FPGARegAddrGet(12);
  s.m_ScopeReg = (s.m_FpgaReg6 & 0xFFFF0000u) | 0x000Cu;
  s.m_SingleSktBase = api->SingleSktBaseAddrGet();
  s.m_GangSktBase = api->GangSktBaseAddrGet();
  s.m_CompareDataReg = api->CompareDataRegAddrGet();
  s.m_CompareMaskReg = api->CompareMaskRegAddrGet();
  s.m_FpgaReg8 = api->FPGARegAddrGet(8);
  s.m_FpgaReg21 = api->FPGARegAddrGet(21);

  DetectBoard();
  if (s.m_BoardType == 0) {
    Raise(ERR_BOARD_TYPE, __LINE__, "unable to determine Controller Board type");
    return;
  }

  uint32_t debug = 0;
  if (api->SFValueGet("Debug Messages in Eventlog", &debug)) s.m_DebugMsgInEvtLog = debug != 0;

  SocketFailStatusClear();
  m_initialized = true;

  for (uint32_t i = 0; i < g_callback_count; ++i) {
    dbgprintf("LM_Phapi: InitializeCallBack_%i\n", static_cast<int>(i));
    g_callbacks[i]();
  }
}

void LM_Phapi::DetectBoard() {
  LM_Phapi& s = theLM_Phapi;
  const BusAddr immr = ImmrBase();
  if ((bus::Read32(immr + kBr3) & kBaseField) == kFpgaBank) {
    s.m_BoardType = 1;
    s.m_WaitStates = (bus::Read32(immr + kOr3) & kScyMask) >> 4;
  } else if ((bus::Read32(immr + kBr0) & kBaseField) == kFpgaBank) {
    s.m_BoardType = 2;
    s.m_WaitStates = (bus::Read32(immr + kOr0) & kScyMask) >> 4;
  } else {
    s.m_BoardType = 0;
  }
}

void LM_Phapi::InitCallbackSet(void (*fn)()) {
  if (g_callback_count < kMaxInitCallbacks) {
    g_callbacks[g_callback_count++] = fn;
  } else {
    dbgprintf("LM_Phapi::InitCallbackSet: Max exceeded\n");
  }
}

void LM_Phapi::ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* msg) {
  if (m_flashapi_p) m_flashapi_p->ExceptionThrow(code, line, file, msg);
  if (msg) {
    dbgprintf("Error at %s line %d: %s\n", file, line, msg);
  } else {
    dbgprintf("Error at %s line %d\n", file, line);
  }
}

// Sockets.

uint16_t LM_Phapi::ActiveDUTMaskGet() {
  InitOnFirstUse();
  return static_cast<uint16_t>((bus::Read16(theLM_Phapi.m_FpgaReg6) & kReg6Duts) >> 12);
}

uint16_t LM_Phapi::ActiveSocketMaskGet() {
  const uint16_t duts = ActiveDUTMaskGet();
  uint16_t sockets = 0;
  for (uint32_t d = 0; d < MAX_SOCKET_NUM; ++d)
    if (duts & (1u << d)) sockets |= static_cast<uint16_t>(1u << (3 - d));
  return sockets;
}

bool LM_Phapi::ActiveReadDUTGet(uint16_t* dut) {
  InitOnFirstUse();
  *dut = static_cast<uint16_t>(((bus::Read16(theLM_Phapi.m_FpgaReg6) & kReg6ReadDut) >> 8) + 1);
  return (bus::Read16(theLM_Phapi.m_FpgaReg5) & kReg5SingleSkt) != 0;
}

bool LM_Phapi::ActiveReadSocketGet(uint16_t* socket) {
  uint16_t dut = 0;
  const bool single = ActiveReadDUTGet(&dut);
  *socket = static_cast<uint16_t>(5 - dut);
  return single;
}

void LM_Phapi::SetGangSktMode(uint16_t mask) {
  if (mask > 15) {
    Raise(ERR_ARG_RANGE, __LINE__, nullptr);
    return;
  }
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_FpgaReg5, kReg5SingleSkt, false);
  const BusAddr reg6 = theLM_Phapi.m_FpgaReg6;
  bus::Write16(reg6, static_cast<uint16_t>((bus::Read16(reg6) & ~kReg6Duts) | mask << 12));
}

void LM_Phapi::SetSingleSktMode(uint16_t dut) {
  if (dut > 4) {
    Raise(ERR_ARG_RANGE, __LINE__, nullptr);
    return;
  }
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_FpgaReg5, kReg5SingleSkt, true);
  const BusAddr reg6 = theLM_Phapi.m_FpgaReg6;
  uint16_t v = static_cast<uint16_t>(bus::Read16(reg6) & ~(kReg6ReadDut | kReg6Duts));
  if (dut >= 1) v = static_cast<uint16_t>(v | (dut - 1) << 8 | 1u << (12 + dut - 1));
  bus::Write16(reg6, v);
}

// Fail records.

void LM_Phapi::SocketFailStatusSet(DEV_OP_E op, uint8_t mask, uint64_t value) {
  for (uint32_t d = 0; d < MAX_SOCKET_NUM; ++d)
    if (mask & (1u << d)) theLM_Phapi.m_SocketFail[d] = {op, value};
}

void LM_Phapi::SocketFailStatusGet(int dut, DEV_OP_E& op, uint64_t& value) {
  if (dut < 0) ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: nDUT>=0");
  if (dut >= static_cast<int>(MAX_SOCKET_NUM))
    ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: nDUT<MAX_SOCKET_NUM");
  op = theLM_Phapi.m_SocketFail[dut].op;
  value = theLM_Phapi.m_SocketFail[dut].value;
}

void LM_Phapi::SocketFailStatusClear() {
  for (SocketFail& f : theLM_Phapi.m_SocketFail) f = {AlgorithmTypes::NO_OP, 0};
}

// Register helpers.

void LM_Phapi::SetNandLegacyMode(bool on) {
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_FpgaReg26, kReg26Legacy, on);
}

void LM_Phapi::EnableHWByteSwap(bool on) {
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_FpgaReg6, kReg6ByteSwap, on);
}

void LM_Phapi::EnableAddressShift(bool on) {
  InitOnFirstUse();
  // Without the hardware byte swap the FPGA reads the shift bit the other way round.
  const bool swap = (bus::Read16(theLM_Phapi.m_FpgaReg6) & kReg6ByteSwap) != 0;
  SetBits16(theLM_Phapi.m_FpgaReg26, kReg26AddrShift, swap ? on : !on);
}

void LM_Phapi::Set32BitAddressShift(int mode) {
  InitOnFirstUse();
  const BusAddr reg26 = theLM_Phapi.m_FpgaReg26;
  uint16_t v = static_cast<uint16_t>(bus::Read16(reg26) & ~(kReg26AddrShift | kReg26Shift32));
  if (mode == 1) v |= kReg26Shift32;
  if (mode == 0) v |= kReg26AddrShift;
  bus::Write16(reg26, v);
}

void LM_Phapi::SetGNGWSBit(bool on) {
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_FpgaReg5, kReg5GngWs, on);
}

void LM_Phapi::ScopePinSet(bool on) {
  InitOnFirstUse();
  SetBits16(theLM_Phapi.m_ScopeReg, kScopePin, on);
}

void LM_Phapi::OSC_Control_A31(bool on, OSC_FREQ_E freq) {
  InitOnFirstUse();
  const LM_Phapi& s = theLM_Phapi;
  if (on) {
    SetBits32(s.m_FpgaReg8, kReg8OscOff, false);
    const uint32_t clock = bus::Read32(s.m_FpgaReg21);
    bus::Write32(s.m_FpgaReg21, (clock & ~kReg21OscCode) | ((static_cast<uint32_t>(freq) << 16) & kReg21OscCode));
    SetBits16(s.m_FpgaReg5, kReg5OscOn, true);
  } else {
    SetBits16(s.m_FpgaReg5, kReg5OscOn, false);
    SetBits32(s.m_FpgaReg8, kReg8OscOff, true);
  }
}

uint16_t LM_Phapi::FPGAVerGet() {
  InitOnFirstUse();
  return static_cast<uint16_t>(bus::Read32(theLM_Phapi.m_FpgaReg12) & 0xFFFFu);
}

BusAddr LM_Phapi::SingleSktBaseAddrGet() { return theLM_Phapi.m_SingleSktBase; }
BusAddr LM_Phapi::GangSktBaseAddrGet() { return theLM_Phapi.m_GangSktBase; }

void LM_Phapi::SetFPGAAccessWS(int ws) {
  // No lazy initialisation: a board that detection could not place stays unknown here.
  const LM_Phapi& s = theLM_Phapi;
  if (s.m_BoardType != 1 && s.m_BoardType != 2) {
    Raise(ERR_BOARD_TYPE, __LINE__, "unknown Controller Board type");
    return;
  }
  if (ws == -1) ws = static_cast<int>(s.m_WaitStates);
  if (ws < 0 || ws > 15) {
    Raise(ERR_ARG_RANGE, __LINE__, nullptr);
    return;
  }
  const BusAddr option = ImmrBase() + (s.m_BoardType == 1 ? kOr3 : kOr0);
  uint32_t v = (bus::Read32(option) & ~kScyMask) | static_cast<uint32_t>(ws) << 4;
  if (s.m_BoardType == 1 && (v & kOr3Bit15)) {
    dbgprintf("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n");
    v &= ~kOr3Bit15;
  }
  bus::Write32(option, v);
}

uint32_t LM_Phapi::ClockMS() {
  const uint32_t now = get_systime_us();
  if (now < g_last_us) g_wrap_ms += 4294967u;
  g_last_us = now;
  return g_wrap_ms + now / 1000;
}

void LM_Phapi::TestReset() {
  theLM_Phapi = LM_Phapi{};
  m_initialized = false;
  m_flashapi_p = nullptr;
  m_BBMgr_p = nullptr;
  for (auto& fn : g_callbacks) fn = nullptr;
  g_callback_count = 0;
  g_last_us = 0;
  g_wrap_ms = 0;
  AlignedBufReset();
  MallocInfoTestReset();
}

// Plain functions.

void ExcErrorMsg(uint32_t code, uint16_t line, const char* file, const char* msg) {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  if (LM_Phapi::m_flashapi_p) LM_Phapi::m_flashapi_p->ExceptionThrow(code, line, file, msg);
  LM_Phapi::ExceptionThrow(code, line, file, msg);
  throw HostAbort{code, line, file ? file : "", msg ? msg : "", msg != nullptr};
}

uint32_t SysEvtChk() {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  return LM_Phapi::m_flashapi_p ? LM_Phapi::m_flashapi_p->SysEvtChk() : 0;
}

BusAddr SingleSktBaseAddrGet() {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  return LM_Phapi::SingleSktBaseAddrGet();
}

BusAddr GangSktBaseAddrGet() {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  return LM_Phapi::GangSktBaseAddrGet();
}
