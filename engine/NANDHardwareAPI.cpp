/*
 * Drives NAND chips through the FPGA's registers with ordinary bus reads and writes, for up to
 * four DUTs at once. Initialize must come first: it turns the host's register ids into bus
 * addresses and decides from the version register whether a state machine is present. InitPins
 * then picks the ALE and CLE masks that later command and address cycles rely on. Data and compare
 * cycles go through the gang port, one access per element, and a compare returns one bit per DUT.
 * Errors leave through ExceptionThrow, and the destructor puts the hardware back through
 * RestoreHWDefaults.
 */
#include "NANDHardwareAPI.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "HostAbort.h"
#include "LM_Phapi.h"
#include "SourceFile.h"
#include "ose/dbgprintf.h"

namespace {

// FPGA register ids.
constexpr uint32_t kRegControl = 4;
// The first of four consecutive ids, as is the read-back id below: DUT 2 has data register 2 and
// read-back register 15.
constexpr uint32_t kRegDutData0 = 0;
constexpr uint32_t kRegReadBack0 = 13;
constexpr uint32_t kRegDataSelect = 7;
constexpr uint32_t kRegMode = 26;
constexpr uint32_t kRegStrobe = 21;
constexpr uint32_t kRegPinControl = 8;
constexpr uint32_t kRegPinLevel = 9;
constexpr uint32_t kRegExtPinFlags = 5;
constexpr uint32_t kRegExtPinOut = 27;
constexpr uint32_t kRegVersion = 12;

constexpr uint32_t kControlDataDrive = 0x40;   // control and pin-control registers
// InitPins sets this bit in the mode register and RestoreHWDefaults clears it, both by
// read-modify-write so that the other mode bits survive.
constexpr uint16_t kModeLegacy = 0x100;
constexpr uint16_t kExtPinsEnabled = 0x4000;
constexpr BusAddr kBitErrRecords = 0x16000;

// Calls fn(index, element) for every element of a buffer of 1-byte or 2-byte bus
// elements in order. Aligned buffers of whole quadruples are fetched four elements at a
// time; the target's native word order makes both fetches yield the same elements.
template <unsigned kBytes, typename Fn>
inline void ForEachElement(const uint8_t* data, uint32_t n, Fn&& fn) {
  // Both conditions are needed: the address allows 32-bit fetches, and the count leaves no tail,
  // so the fast loop has no remainder step. For n = 6 the whole buffer takes the element loop. An
  // empty buffer calls fn not at all on either path.
  if ((reinterpret_cast<uintptr_t>(data) & 3) == 0 && (n & 3) == 0) {
    for (uint32_t i = 0; i < n; i += 4) {
      if constexpr (kBytes == 1) {
        // The first byte in memory is the top byte of q: bytes 11 22 33 44 give 0x11223344 and
        // reach fn as 0x11, 0x22, 0x33, 0x44.
        const uint32_t q = LoadBE32(data + i);
        fn(i, q >> 24);
        fn(i + 1, (q >> 16) & 0xFF);
        fn(i + 2, (q >> 8) & 0xFF);
        fn(i + 3, q & 0xFF);
      } else {
        // Element i starts at byte 2 * i, so four elements take two fetches: i = 4 reads bytes 8
        // to 11 and then 12 to 15.
        const uint32_t hi = LoadBE32(data + 2 * i);
        const uint32_t lo = LoadBE32(data + 2 * i + 4);
        fn(i, hi >> 16);
        fn(i + 1, hi & 0xFFFF);
        fn(i + 2, lo >> 16);
        fn(i + 3, lo & 0xFFFF);
      }
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) fn(i, kBytes == 1 ? uint32_t{data[i]} : uint32_t{LoadBE16(data + 2 * i)});
  }
}

}  // namespace

// The storage comes from the services' buffer and not from the heap, so the object has to end
// through DeleteObj; a plain delete would hand the pointer to the wrong allocator.
NANDHardwareAPI* NANDHardwareAPI::CreateObj() {
  void* p = LM_Phapi::AlignedBufGet(sizeof(NANDHardwareAPI));
  return p ? new (p) NANDHardwareAPI() : nullptr;
}

// The destructor runs first because it still needs the members to reach the hardware. The pointer
// is dead once this returns.
void NANDHardwareAPI::DeleteObj() {
  this->~NANDHardwareAPI();
  LM_Phapi::AlignedBufFree(this);
}

NANDHardwareAPI::NANDHardwareAPI() = default;

NANDHardwareAPI::~NANDHardwareAPI() {
  // Destructors are noexcept by default, so a HostAbort leaving this one would terminate the
  // program. The trace uses dbgprintf directly, as Log would go back to the host.
  try {
    RestoreHWDefaults();
  } catch (const HostAbort& abort) {
    dbgprintf("~NANDHardwareAPI: hardware defaults not restored (error %u: %s)\n",
              static_cast<unsigned>(abort.code), abort.message.c_str());
  }
}

// Text beyond 255 characters is cut off by vsnprintf. The argument list is closed before the
// throw, because nothing after the throw runs.
void NANDHardwareAPI::RaiseF(uint32_t code, uint16_t line, const char* file, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ExceptionThrow(code, line, file, text);
}

// A null message is allowed; several argument checks here pass one. Callers rely on this never
// returning: they put no return or break behind it.
void NANDHardwareAPI::ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* message) {
  if (m_flashapi_p) m_flashapi_p->ExceptionThrow(code, line, file, message);
  // Without a host of its own the services' registered host takes the report.
  ExcErrorMsg(code, line, file, message);
}

// Needs a host, so Initialize calls it only after its null check. The finished text is printed
// through "%s", so a percent sign in it is not read as a format again.
void NANDHardwareAPI::Log(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  dbgprintf("%s", text);
  m_flashapi_p->EvtLogPost(text);
}

// Line and file come from the caller, so the report points at the operation that was refused and
// not at this helper.
void NANDHardwareAPI::RequireDUTSpecificCE(uint16_t line, const char* file) {
  if (!IsDUTSpecificCESupported())
    RaiseF(ERR_ASSERT, line, file, "%s", "assert failed: IsDUTSpecificCESupported()==true");
}

// Address 0 stands for "none" here and in RegisterAddr, so a missing address raises during
// Initialize instead of turning into an access to bus address 0 later.
BusAddr NANDHardwareAPI::PortAddr(BusAddr addr, const char* name) {
  if (addr == 0) RaiseF(ERR_CONFIG, __LINE__, THIS_MODULE, "no address for the %s", name);
  return addr;
}

BusAddr NANDHardwareAPI::RegisterAddr(uint32_t id) {
  const BusAddr addr = m_flashapi_p->FPGARegAddrGet(id);
  if (addr == 0) RaiseF(ERR_CONFIG, __LINE__, THIS_MODULE, "no address for FPGA register %u", static_cast<unsigned>(id));
  return addr;
}

int NANDHardwareAPI::Initialize(FlashProgAPI* host, bool legacyMode) {
  // Both members are stored before the null check: after a return of 1 the host pointer is null,
  // which is how RestoreHWDefaults knows that there is nothing to undo.
  m_LegacyMode = legacyMode;
  m_flashapi_p = host;
  if (!host) return 1;

  m_SingleSktPort = PortAddr(host->SingleSktBaseAddrGet(), "single-socket data port");
  m_GangSktPort = PortAddr(host->GangSktBaseAddrGet(), "gang data port");
  m_CompareDataReg = PortAddr(host->CompareDataRegAddrGet(), "compare-value register");
  m_ControlReg = RegisterAddr(kRegControl);
  for (uint32_t d = 0; d < 4; ++d) m_DutDataReg[d] = RegisterAddr(kRegDutData0 + d);
  for (uint32_t d = 0; d < 4; ++d) m_ReadBackReg[d] = RegisterAddr(kRegReadBack0 + d);
  m_DataSelReg = RegisterAddr(kRegDataSelect);
  m_ModeReg = RegisterAddr(kRegMode);
  m_StrobeReg = RegisterAddr(kRegStrobe);
  m_PinCtrlReg = RegisterAddr(kRegPinControl);
  m_PinLevelReg = RegisterAddr(kRegPinLevel);
  m_ExtPinFlagsReg = RegisterAddr(kRegExtPinFlags);
  m_ExtPinOutReg = RegisterAddr(kRegExtPinOut);

  // The state machine's block is fixed layout below the control register.
  const BusAddr b = BlockBase();
  // With a control register at 0x12340010, b is 0x12340000 and page buffer 0 lies at 0x12350000.
  // RecogniseVersion moves both page buffers for the streaming versions, so it has to run after
  // these lines.
  m_FPGA_BRAM_p = b + 0x10000;
  m_SM_ADDR_BUF_p = b + 0x12000;
  m_FPGA_BRAM3_p = b + 0x14000;
  m_SM_CTRL_REG = b + 0x80;
  m_SM_COUNT_REG = b + 0x84;
  m_SM_START_ADDR_REG = b + 0x88;
  m_SM_COMP_Q_REG = b + 0x8C;
  m_SM_DATA_MASK_REG = b + 0x90;
  m_SM_PIN_FLAGS_REG = b + 0x94;
  m_SM_STROBE_FLAGS_REG = b + 0x98;
  m_SM_PIN_ROUTE_REG = b + 0xA0;
  m_SM_BIT_ERR_REG = b + 0xA4;
  m_SM_BUSYWAIT_REG = b + 0xAC;
  m_ZK_BUF2_OFFSET_REG = b + 0xB0;
  m_ZK_BRAM_ADDR_REG = b + 0x250;
  m_BIT_ERR_RECORD_p = 0;  // only the versions that have one
  // These four are fixed bus addresses and do not move with the control register.
  m_MS_CTRL_REG = 0xFA800218;
  m_MS_LENGTH_REG = 0xFA800228;
  m_MS_LENGTH2_REG = 0xFA800240;
  m_ZK_RING_p = 0xFA824000;

  const uint32_t version = bus::Read32(RegisterAddr(kRegVersion));
  // Bits 0-15 hold the version and bits 24-31 the revision; bits 16-23 are ignored. A reading of
  // 0x0500F111 means version 0xF111, revision 5.
  m_FPGAVersion = static_cast<uint16_t>(version);
  m_Revision = static_cast<uint8_t>(version >> 24);
  // Cleared before RecogniseVersion, which leaves them alone for versions it gives no state
  // machine; a second Initialize would otherwise keep the old answers.
  m_ZKRevision = 0;
  m_SMPresent = false;
  Log("FPGA version (0x%X; revision %d)\n", m_FPGAVersion, m_Revision);
  RecogniseVersion();

  // The services' state is static and shared, so they are initialized only if nobody has done it
  // yet.
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  LM_Phapi::SetFPGAAccessWS(-1);
  if (m_SMPresent) FPGARegisterTest();
  ReadBitErrSettings();
  return 0;
}

void NANDHardwareAPI::RecogniseVersion() {
  const uint16_t v = m_FPGAVersion;
  // Standard versions have bits 12-15 clear, so 8 to 0xFFF are accepted here.
  if ((v & 0xF000) == 0) {
    if (v < 8) {
      Log("I expect to see a standard FPGA version 8 or higher, but this is version 0x%X\n", v);
      RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "%s", "wrong FPGA version");
    }
    Log("Using standard FPGA (0x%X)\n", v);
  } else if (v == 0xF019) {
    Log("Using Nandx16 TSOP FPGA (0x%X)\n", v);
  } else if (v == 0xF110 || v == 0xF111 || v == 0xF116) {
    Log("Using Nand accelerated FPGA (0x%X; revision %d)\n", v, m_Revision);
    m_SMPresent = true;
    if (v == 0xF116) m_BIT_ERR_RECORD_p = BlockBase() + kBitErrRecords;
    // Revision 2 of 0xF110 is refused, while 0xF116 passes with any revision. The flag is taken
    // back before the raise so that RestoreHWDefaults leaves the refused machine alone.
    if (m_Revision < 3 && v != 0xF116) {
      m_SMPresent = false;
      dbgprintf("obsolete FPGA revision 0x%X\n", m_Revision);
      RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "obsolete FPGA revision 0x%X", m_Revision);
    }
  } else if (v == 0xF112 || v == 0xF117) {
    // For these versions the revision number counts the streaming feature. With m_Revision at 0,
    // IsDUTSpecificCESupported stays false, so ExtPinEnable and ExtPinSet raise on them.
    m_ZKRevision = m_Revision;
    m_Revision = 0;
    Log("Using Nand-ZK FPGA (0x%X; revision %d)\n", v, m_ZKRevision);
    m_SMPresent = true;
    if (v == 0xF117) m_BIT_ERR_RECORD_p = BlockBase() + kBitErrRecords;
    // The streaming versions keep both page buffers in the stream buffer.
    m_FPGA_BRAM_p = BlockBase() + 0x18000;
    // The second buffer starts 0x2400 bytes after the first, at block offset 0x1A400.
    m_FPGA_BRAM3_p = BlockBase() + 0x18000 + 0x2400;
    if (m_ZKRevision < 2 && v != 0xF117) {
      dbgprintf("obsolete FPGA revision 0x%X\n", m_ZKRevision);
      RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "obsolete FPGA revision 0x%X", m_ZKRevision);
    }
  }
  // Any other version with bits 12-15 set is unknown: no state machine, nothing logged.
}

// Needs a completed Initialize, since the register addresses and m_SMPresent decide what happens
// here. Legacy mode has fixed pins and masks; otherwise each pin is matched against what the FPGA
// can route, and a mismatch raises before the host configures any of the pins.
void NANDHardwareAPI::InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle) {
  m_pinCE = ce;
  m_pinWE = we;
  m_pinOE = oe;
  m_pinALE = ale;
  m_pinCLE = cle;
  m_PinFlags = 0;
  m_StrobeKinds = 0;
  // Cleared first because the routing below only ever ORs bits in; routes from an earlier call
  // would otherwise remain.
  bus::Write32(m_SM_PIN_ROUTE_REG, 0);
  m_flashapi_p->PinSetupBegin(16);

  if (m_LegacyMode) {
    LM_Phapi::SetNandLegacyMode(true);
    // Sets bits 0-5 and clears bits 6 and 7, so 0xC0 becomes 0x3F. Bit 6 is the drive bit that
    // SetDataPins raises around its access.
    bus::Write32(m_PinCtrlReg, (bus::Read32(m_PinCtrlReg) | 0x3F) & ~0xC0u);
    bus::Write16(m_PinLevelReg, static_cast<uint16_t>(bus::Read16(m_PinLevelReg) & ~0x3u));
    bus::Write16(m_ModeReg, static_cast<uint16_t>(bus::Read16(m_ModeReg) | kModeLegacy));
    m_CLEMask = 0x10;
    m_ALEMask = 0x20;
    m_PinFlags = 0xF0;
    m_StrobeKinds = 0;
    // The masks above are constants that fit only these pins, so other arguments cannot be
    // honoured.
    if (we != PIN_LEGACY_WE || oe != PIN_LEGACY_OE || ale != PIN_LEGACY_ALE || cle != PIN_LEGACY_CLE)
      ExceptionThrow(ERR_ASSERT, __LINE__, THIS_MODULE, nullptr);
  } else {
    const auto route = [this](uint32_t bits) {
      bus::Write32(m_SM_PIN_ROUTE_REG, bus::Read32(m_SM_PIN_ROUTE_REG) | bits);
    };
    if (oe == PIN_OE_5 || oe == PIN_OE_9) {
      m_StrobeKinds |= 0x1;
    } else if (oe == PIN_OE_187) {
      // OE has to be set up before WE, as both share the strobe register. From 0x3ABC this step
      // gives 0x3800, and the WE step then gives 0x3900. In the reverse order this step would wipe
      // the 0x100 of WE.
      bus::Write16(m_StrobeReg, static_cast<uint16_t>((bus::Read16(m_StrobeReg) & 0xF000) | 0x800));
      m_PinFlags |= 0x8000000;
      route(0x400000);
    } else {
      RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for OE pin");
    }
    if (we == PIN_WE_6 || we == PIN_WE_10) {
      m_StrobeKinds |= 0x2;
    } else if (we == PIN_WE_186) {
      bus::Write16(m_StrobeReg, static_cast<uint16_t>((bus::Read16(m_StrobeReg) & 0xFC00) | 0x100));
      m_PinFlags |= 0x4000000;
    } else {
      RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for WE pin");
    }

    if (m_SMPresent) {
      // The state machine routes only these pins.
      if (ale == PIN_ALE_178) {
        // Each mask in this branch equals GetAdxRegValue of its pin, here 1 << (178 - 160).
        m_ALEMask = 0x40000;
      } else if (ale == PIN_ALE_188) {
        m_ALEMask = 0x10000000;
        route(0x2000000);
      } else if (ale == PIN_ALE_190) {
        m_ALEMask = 0x40000000;
        route(0x20000000);
      } else {
        RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for ALE pin");
      }
      m_PinFlags |= m_ALEMask;
      if (cle == PIN_CLE_177) {
        m_CLEMask = 0x20000;
      } else if (cle == PIN_CLE_189) {
        m_CLEMask = 0x20000000;
        route(0xC000000);
      } else {
        RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for CLE pin");
      }
      m_PinFlags |= m_CLEMask;
    } else {
      // Without a state machine any pin from 160 to 191 will do, and a zero mask marks one outside
      // that range. Pin 165 gives 0x20, the same ALE mask as in legacy mode.
      m_ALEMask = GetAdxRegValue(ale);
      if (!m_ALEMask) RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for ALE pin");
      m_CLEMask = GetAdxRegValue(cle);
      if (!m_CLEMask) RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "unsupported setting for CLE pin");
    }

    m_flashapi_p->PinConfigure(ale, 1, 0);
    m_flashapi_p->PinConfigure(cle, 1, 0);
    m_flashapi_p->PinConfigure(ce, 1, 1);
    m_flashapi_p->PinConfigure(we, 4, 1);
    m_flashapi_p->PinConfigure(oe, 4, 1);
  }
  // Possible only now that the masks are chosen. With both latches low, the next gang-port write
  // is neither a command nor an address cycle.
  SetCLE(false);
  SetALE(false);
}

void NANDHardwareAPI::PinSet(PIN_NAME_E pin, PIN_LEVEL_E level) {
  if (m_LegacyMode && pin == PIN_CE) {
    uint32_t v = bus::Read32(m_ControlReg);
    if (level == PIN_LOW) {
      // Low selects just the active DUTs and high releases all four: with mask 0x5, low bits 0xF
      // become 0xA, and high brings them back to 0xF. Low does not release DUTs outside the mask.
      v &= ~(uint32_t{LM_Phapi::ActiveDUTMaskGet()} & 0xF);
    } else if (level == PIN_HIGH) {
      v |= 0xF;
    } else {
      ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
    }
    bus::Write32(m_ControlReg, v);
    return;
  }
  m_flashapi_p->PinLevelSet(pin, level, 0, 0);
}

void NANDHardwareAPI::AddrWriteSet(const uint16_t* values) {
  // The per-DUT values must be in place before the gang write, because that write makes the
  // address cycle. Its own value is 0; the addresses come from these registers.
  for (unsigned d = 0; d < 4; ++d) bus::Write16(m_DutDataReg[d], values[d]);
  const uint16_t select = bus::Read16(m_DataSelReg);
  bus::Write16(m_DataSelReg, 0xFFFF);
  SetALE(true);
  bus::Write16(m_GangSktPort, 0);
  SetALE(false);
  // Restored only after ALE has dropped, so the whole cycle runs with every select bit set.
  bus::Write16(m_DataSelReg, select);
  for (unsigned d = 0; d < 4; ++d) bus::Write16(m_DutDataReg[d], 0);
}

void NANDHardwareAPI::DataWriteBuff8(const uint8_t* data, uint32_t bytes) {
  const BusAddr port = m_GangSktPort;
  // Each byte is zero-extended: 0xA5 goes out as 0x00A5.
  ForEachElement<1>(data, bytes, [port](uint32_t, uint32_t e) { bus::Write16(port, static_cast<uint16_t>(e)); });
}

void NANDHardwareAPI::DataWriteBuff16(const uint8_t* data, uint32_t words) {
  const BusAddr port = m_GangSktPort;
  ForEachElement<2>(data, words, [port](uint32_t, uint32_t e) { bus::Write16(port, static_cast<uint16_t>(e)); });
}

namespace {

// One compare element: the expected value to the compare register, the gang port's
// mismatch mask back.
inline uint32_t CompareElement(BusAddr compare, BusAddr port, uint32_t expected) {
  // The expected value has to be written first, because the port read is the compare. Each call
  // reads the port exactly once, so calls and elements stay in step.
  bus::Write16(compare, static_cast<uint16_t>(expected));
  return bus::Read16(port) & 0xFu;
}

template <unsigned kBytes>
uint32_t PlainCompare(BusAddr compare, BusAddr port, const uint8_t* data, uint32_t n) {
  // There is no early exit: every element is read even after all DUTs have differed, so the number
  // of read cycles depends only on n. An empty buffer returns 0.
  uint32_t mask = 0;
  ForEachElement<kBytes>(data, n, [&](uint32_t, uint32_t e) { mask |= CompareElement(compare, port, e); });
  return mask;
}

// Walks the buffer as PlainCompare does, but turns each mismatch into a bit count for its DUT. A
// DUT is reported only when its total exceeds the allowance; one that equals it passes.
template <unsigned kBytes>
uint32_t CountingCompare(BusAddr compare, BusAddr port, const BusAddr* readBack, const uint8_t* data,
                         uint32_t n, int allowed, uint32_t* records) {
  constexpr uint32_t kBits = kBytes == 1 ? 0xFFu : 0xFFFFu;
  // A negative allowance counts as 0, so the first wrong bit fails the DUT.
  const uint32_t limit = allowed < 0 ? 0 : static_cast<uint32_t>(allowed);
  uint32_t count[4] = {};
  uint32_t over = 0;
  ForEachElement<kBytes>(data, n, [&](uint32_t i, uint32_t e) {
    // A DUT past its allowance is no longer counted.
    const uint32_t m = CompareElement(compare, port, e) & ~over;
    // Matching elements cost no further bus access; the read-back registers are read only for DUTs
    // that differ.
    if (!m) return;
    for (unsigned d = 0; d < 4; ++d) {
      if (!(m >> d & 1)) continue;
      // The read-back registers hold the last read, so this must happen before the next element.
      // Expected 0xA5 against 0xA1 leaves 0x04, one wrong bit; the mask drops the upper byte for
      // 1-byte elements.
      count[d] += static_cast<uint32_t>(std::popcount((e ^ bus::Read16(readBack[d])) & kBits));
      // With 2 bits allowed, 1 wrong bit at element 10 and 2 more at element 40 make 3, so the
      // record becomes 0x03000028. The over bit then masks this DUT out, so its record is written
      // once and keeps the first crossing.
      if (count[d] > limit) {
        over |= 1u << d;
        // The record's count field is 8 bits wide: a larger count reads as 255.
        if (records) records[d] = (i & 0xFFFFFFu) | (count[d] < 255 ? count[d] : 255u) << 24;
      }
    }
  });
  return over;
}

}  // namespace

uint32_t NANDHardwareAPI::DataCompareBuff8(const uint8_t* data, uint32_t bytes) {
  return PlainCompare<1>(m_CompareDataReg, m_GangSktPort, data, bytes);
}

uint32_t NANDHardwareAPI::DataCompareBuff16(const uint8_t* data, uint32_t words) {
  return PlainCompare<2>(m_CompareDataReg, m_GangSktPort, data, words);
}

uint32_t NANDHardwareAPI::DataCompareBuff8(const uint8_t* data, uint32_t bytes, int allowed, uint32_t* records) {
  return CountingCompare<1>(m_CompareDataReg, m_GangSktPort, m_ReadBackReg, data, bytes, allowed, records);
}

uint32_t NANDHardwareAPI::DataCompareBuff16(const uint8_t* data, uint32_t words, int allowed, uint32_t* records) {
  return CountingCompare<2>(m_CompareDataReg, m_GangSktPort, m_ReadBackReg, data, words, allowed, records);
}

void NANDHardwareAPI::SetDataPins(uint16_t value, bool drive) {
  if (!m_LegacyMode) return;
  // Read-modify-write throughout, since legacy PinSet keeps the chip enables in the low bits of
  // this same control register.
  bus::Write32(m_ControlReg, bus::Read32(m_ControlReg) | kControlDataDrive);
  bus::Write32(m_PinCtrlReg, bus::Read32(m_PinCtrlReg) | kControlDataDrive);
  if (drive) {
    bus::Write16(m_GangSktPort, value);
  } else {
    (void)bus::Read16(m_GangSktPort);
  }
  bus::Write32(m_PinCtrlReg, bus::Read32(m_PinCtrlReg) & ~kControlDataDrive);
}

void NANDHardwareAPI::ExtPinEnable(bool enable) {
  RequireDUTSpecificCE(__LINE__, THIS_MODULE);
  const uint16_t flags = bus::Read16(m_ExtPinFlagsReg);
  if (!enable) {
    // Only the master bit is dropped; the group flags and the output register keep their contents.
    bus::Write16(m_ExtPinFlagsReg, static_cast<uint16_t>(flags & ~kExtPinsEnabled));
    return;
  }
  // Each flag enables one group of four external outputs.
  static constexpr struct {
    uint16_t flag;
    uint32_t outputs;
  } kGroups[] = {{0x4, 0xF0000}, {0x8, 0xF}, {0x10, 0xF0}, {0x20, 0xF00}, {0x40, 0xF000}, {0x8000, 0xF00000}};
  uint32_t mask = 0;
  for (const auto& g : kGroups)
    if (flags & g.flag) mask |= g.outputs;
  // Flags 0x4 and 0x8 together give 0xF000F. The outputs are written before the enable bit, so the
  // pins already have their levels when they are switched on.
  bus::Write32(m_ExtPinOutReg, mask);
  bus::Write16(m_ExtPinFlagsReg, static_cast<uint16_t>(flags | kExtPinsEnabled));
}

void NANDHardwareAPI::ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint8_t value) {
  RequireDUTSpecificCE(__LINE__, THIS_MODULE);
  unsigned shift = 0;
  // Each accepted pin stands for one four-bit field of the output register; pins 8 and 4 share a
  // field.
  switch (static_cast<uint32_t>(pin)) {
    case 225: shift = 0; break;
    case 226: shift = 4; break;
    case 227: shift = 8; break;
    case 228: shift = 12; break;
    case 8:
    case 4: shift = 16; break;
    case 26: shift = 20; break;
    default: ExceptionThrow(ERR_ARG_RANGE, __LINE__, THIS_MODULE, nullptr);
  }
  if (level != PIN_LOW && level != PIN_HIGH) ExceptionThrow(ERR_ARG_RANGE, __LINE__, THIS_MODULE, nullptr);
  // Pin 227 with value 0x3 gives 0x300: low turns 0xFFFFFF into 0xFFFCFF, high sets those bits
  // again. The value has to fit in four bits, as higher ones would reach the next field.
  const uint32_t bits = uint32_t{value} << shift;
  const uint32_t v = bus::Read32(m_ExtPinOutReg);
  bus::Write32(m_ExtPinOutReg, level == PIN_LOW ? v & ~bits : v | bits);
}

void NANDHardwareAPI::RestoreHWDefaults() {
  // Nothing was set up without a host.
  if (!m_flashapi_p) return;
  LM_Phapi::SetNandLegacyMode(false);
  LM_Phapi::SetFPGAAccessWS(-1);
  m_flashapi_p->AccessTimingSet(0);
  // The address is still 0 when Initialize raised before resolving it, and the destructor gets
  // here in that case too.
  if (m_ModeReg) bus::Write16(m_ModeReg, static_cast<uint16_t>(bus::Read16(m_ModeReg) & ~kModeLegacy));
  if (m_SMPresent) {
    // The bus is taken back from the machine before the reset, so that the processor owns it again
    // afterwards.
    SM_ResetSwitchMask();
    SM_Clear();
  }
}
