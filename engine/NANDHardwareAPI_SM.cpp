// The page state machine of the accelerated FPGAs, its self tests, the bit-error report
// and the mass-storage register bits the bus hand-over uses. The streamed transfers are
// in NANDHardwareAPI_ZK.cpp.
#include <bit>
#include <cstdlib>

#include "ByteOrder.h"
#include "DeviceRecords.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "NANDHardwareAPIBits.h"
#include "SourceFile.h"
#include "ose/dbgprintf.h"

namespace {

using namespace sm_bits;

// CPM timer 1's counter in the processor's internal registers, one count per µs.
constexpr BusAddr kCpmTimer1Count = 0xFA20099C;
// Caps the spin in SM_Clear: after a million reads without a change in the counter, the wait
// raises instead of looping on.
constexpr uint32_t kTimerReads = 1000000;

// SMWaitIdle tests n >= 0, so a limit of 1000000 gives up to 1000001 reads. These are read counts,
// not times, so the real timeout follows bus speed.
constexpr int32_t kProgPolls = 1000000;  // counted down through 0
constexpr int32_t kVerPolls = 100000;

// Sizes are in 32-bit words: 2048 words are 8 KB, and 4608 words are 18 KB, which equals
// kRingBytes (0x4800).
constexpr uint32_t kBramWords = 2048;
constexpr uint32_t kStreamBramWords = 4608;
constexpr uint32_t kAddrBufWords = 16;
// A byte offset: 0x1000 is half of the 0x2000 bytes that kBramWords covers.
constexpr uint32_t kSecondBufferLegacyOffset = 0x1000;  // below revision 4

// Bounds the record walk in GetBitErrStatus, so a status that promises more errors than the
// records hold cannot keep it running.
constexpr uint32_t kMaxBitErrRecords = 255;
constexpr uint32_t kSectorRows = 16;

// The register self test's values; they move on with every round for the module's life.
constexpr uint16_t kRegTestStart[11] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA,
                                       0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};
// Must start equal to kRegTestStart, which NANDHardwareAPITestReset copies back in. The entries
// are uint16_t, so the increment after each round wraps from 0xFFFF to 0.
uint16_t g_RegTestTable[11] = {0x1234, 0x0000, 0xFFFF, 0x5555, 0xAA55, 0x55AA,
                               0x00FF, 0xFF00, 0xABCD, 0xDEAD, 0xBEEF};

constexpr uint32_t kBramPattern[8] = {0x12345678, 0, 0xFFFFFFFF, 0x55555555,
                                      0xAAAAAAAA, 0x55AA55AA, 0x00FF00FF, 0xFF00FF00};

// Host memory that goes back to the host however the scope is left.
class HostMemory {
 public:
  // A failed allocation is kept as null rather than reported here, so the user has to test get()
  // before touching the memory.
  HostMemory(FlashProgAPI* host, uint32_t bytes)
      : host_(host), p_(static_cast<uint8_t*>(host->MemAlloc(bytes))) {}
  ~HostMemory() {
    if (p_) host_->MemFree(p_);
  }
  // Copying is barred because two owners of one block would each hand it to MemFree.
  HostMemory(const HostMemory&) = delete;
  HostMemory& operator=(const HostMemory&) = delete;
  uint8_t* get() const { return p_; }

 private:
  FlashProgAPI* host_;
  uint8_t* p_;
};

// k counts words, not bytes. The big-endian load matches the StoreBE32 that fills the buffer, so
// test values do not depend on the processor's byte order.
inline uint32_t WorkWord(const uint8_t* buf, uint32_t k) { return LoadBE32(buf + 4 * k); }

}  // namespace

void NANDHardwareAPITestReset() {
  for (unsigned i = 0; i < 11; ++i) g_RegTestTable[i] = kRegTestStart[i];
}

// Decides the buffer layout throughout the class: streaming FPGAs have one 4608-word buffer and
// take the second page's position from m_ZK_BUF2_OFFSET_REG, while the others use 2048-word
// buffers.
bool NANDHardwareAPI::StreamingFPGA() const { return m_FPGAVersion == 0xF112 || m_FPGAVersion == 0xF117; }

// ---- set-up --------------------------------------------------------------------------

void NANDHardwareAPI::SetFPGADefaults() {
  const BusAddr regs[] = {m_SM_COUNT_REG,       m_SM_START_ADDR_REG,  m_SM_DATA_MASK_REG,
                          m_SM_PIN_FLAGS_REG,   m_SM_STROBE_FLAGS_REG, m_SM_PIN_ROUTE_REG};
  // All registers are cleared before the first is read back, with SM_Clear in between, so the
  // check below also catches a register that the reset sequence disturbs.
  for (BusAddr r : regs) bus::Write32(r, 0);
  SM_Clear();
  if (IsDUTSpecificCESupported()) ExtPinEnable(false);
  for (BusAddr r : regs)
    if (bus::Read32(r) != 0) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "SetFPGADefaults: Register reset fail");
}

void NANDHardwareAPI::ReadBitErrSettings() {
  static constexpr struct {
    const char* name;
    uint32_t max;
  } kSettings[] = {{"Error bits allowed per sector", 255}, {"Error bits sector structure", 1}};
  // Zero is the value kept if the host call leaves an entry untouched. It passes both range
  // checks, and zero allowed bits makes GetBitErrStatus skip the record decoding.
  uint32_t values[2] = {0, 0};
  for (unsigned i = 0; i < 2; ++i) {
    m_flashapi_p->SFValueGet(kSettings[i].name, &values[i]);
    if (values[i] > kSettings[i].max)
      RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "Unexpected setting for %s", kSettings[i].name);
  }
  // The limits of 255 and 1 checked above mean that these casts lose nothing.
  m_ErrBitsAllowedPerSector = static_cast<uint8_t>(values[0]);
  m_SectorStructure = static_cast<uint8_t>(values[1]);
}

// Writes a sliding window of the table to seven registers and reads all of them back, so that a
// write landing in a neighbour shows up too. The contents are saved first and restored before a
// failure is raised. The page buffers are tested only if the registers pass.
void NANDHardwareAPI::FPGARegisterTest() {
  dbgprintf("FPGARegisterTest\n");
  const BusAddr regs[7] = {m_CompareDataReg, m_DutDataReg[0], m_DutDataReg[1], m_DutDataReg[2],
                           m_DutDataReg[3],  m_DataSelReg,    m_PinLevelReg};
  uint16_t saved[7];
  for (unsigned j = 0; j < 7; ++j) saved[j] = bus::Read16(regs[j]);

  int code = 0;
  for (unsigned round = 0; round < 1000; ++round) {
    for (unsigned k = 0; k < 4; ++k) {
      // The window moves by one per step: register 0 sees entries 0 to 3 in turn, register 6 sees
      // entries 6 to 9. All seven are written before any is read.
      for (unsigned j = 0; j < 7; ++j) bus::Write16(regs[j], g_RegTestTable[k + j]);
      for (unsigned j = 0; j < 7; ++j) {
        // The pin-level register keeps only its low byte.
        const uint16_t care = j == 6 ? 0xFF : 0xFFFF;
        // The loop carries on after a mismatch, so the code names the register of the latest one,
        // counted from 1: a fault in m_DataSelReg (j = 5) gives 6.
        if ((bus::Read16(regs[j]) ^ g_RegTestTable[k + j]) & care) code = static_cast<int>(j + 1);
      }
    }
    for (uint16_t& v : g_RegTestTable) ++v;
  }

  for (unsigned j = 0; j < 7; ++j) bus::Write16(regs[j], saved[j]);
  if (code) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "FPGARegisterTest failed - code %d", code);
  FPGATest_BRAM();
}

// Destroys the contents of the page buffers and address buffer and leaves them zeroed. A counting
// test runs first, then a copy test if that passed. The failure code is held back until the
// clearing is done, and tells which test and buffer failed.
void NANDHardwareAPI::FPGATest_BRAM() {
  dbgprintf("FPGATest_BRAM\n");
  const bool streaming = StreamingFPGA();
  const bool second = !streaming && m_Revision >= 4;
  // 18 KB fills the streaming buffer once. 16 KB holds two 8 KB pages, so the two buffers of the
  // other FPGAs can be given different halves.
  const uint32_t bytes = streaming ? 18 * 1024 : 16 * 1024;
  HostMemory work(m_flashapi_p, bytes);
  uint8_t* buf = work.get();
  if (!buf) RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "%s", "No Enough Memory!");
  for (uint32_t k = 0; k < bytes / 4; ++k) StoreBE32(buf + 4 * k, kBramPattern[k % 8]);

  int code = 0;
  // Counting test: every word of the page buffers takes a value of its own per round.
  for (uint32_t i = 0; i < 1000 && code == 0; ++i) {
    if (streaming) {
      for (uint32_t k = 0; k < kStreamBramWords; ++k) bus::Write32(m_FPGA_BRAM_p + 4 * k, k * i);
      for (uint32_t k = 0; k < kStreamBramWords; ++k)
        if (bus::Read32(m_FPGA_BRAM_p + 4 * k) != k * i) code = 2;
      continue;
    }
    for (uint32_t k = 0; k < kBramWords; ++k) bus::Write32(m_FPGA_BRAM_p + 4 * k, k * i);
    // The second buffer is written before the first is read, and with a different multiplier. In
    // round 3 word 5 is 15 in one and 20 in the other, so two buffers answering at the same
    // address would be noticed.
    if (second)
      for (uint32_t k = 0; k < kBramWords; ++k) bus::Write32(m_FPGA_BRAM3_p + 4 * k, k * (i + 1));
    for (uint32_t k = 0; k < kBramWords; ++k)
      if (bus::Read32(m_FPGA_BRAM_p + 4 * k) != k * i) code = 1;
    if (second)
      for (uint32_t k = 0; k < kBramWords; ++k)
        if (bus::Read32(m_FPGA_BRAM3_p + 4 * k) != k * (i + 1)) code = 2;
  }

  // Copy test: the work buffer's patterns, stirred after every round.
  const auto copy = [&](BusAddr dest, uint32_t from, uint32_t words, int fail) {
    // The whole block is written before the first read, so a later write that overwrites an
    // earlier word is found. The from argument is a word index into the work buffer.
    for (uint32_t k = 0; k < words; ++k) bus::Write32(dest + 4 * k, WorkWord(buf, from + k));
    for (uint32_t k = 0; k < words; ++k)
      if (bus::Read32(dest + 4 * k) != WorkWord(buf, from + k)) code = fail;
  };
  // Skipped entirely when the counting test has set a code, so that code is not overwritten.
  for (uint32_t round = 0; round < 100 && code == 0; ++round) {
    if (streaming) {
      copy(m_FPGA_BRAM_p, 0, kStreamBramWords, 3);
    } else {
      copy(m_FPGA_BRAM_p, 0, kBramWords, 50);
      copy(m_SM_ADDR_BUF_p, 0, kAddrBufWords, 51);
      // Starts at word 2048, the upper 8 KB of the work buffer, so this buffer gets other data
      // than the first one.
      if (second) copy(m_FPGA_BRAM3_p, kBramWords, kBramWords, 52);
    }
    for (uint32_t k = 0; k < 4096; ++k)
      StoreBE32(buf + 4 * k, WorkWord(buf, k) + static_cast<uint32_t>(std::rand()));
  }

  const uint32_t pageWords = streaming ? kStreamBramWords : kBramWords;
  // Runs after a failure as well, since the raise comes last.
  for (uint32_t k = 0; k < pageWords; ++k) bus::Write32(m_FPGA_BRAM_p + 4 * k, 0);
  for (uint32_t k = 0; k < kAddrBufWords; ++k) bus::Write32(m_SM_ADDR_BUF_p + 4 * k, 0);
  if (second)
    for (uint32_t k = 0; k < kBramWords; ++k) bus::Write32(m_FPGA_BRAM3_p + 4 * k, 0);
  if (code) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "Reset to solve: BRAM failed - code %d", code);
}

// Builds the configuration word, sets the width-dependent values that later transfers use, and
// verifies both registers. It has to run before SM_SetSwitchMask, SetSMLength or GetBitErrStatus
// can use those values. Example: 5 address cycles, a two-cycle read, 8-bit bus and 2 wait states
// give 0x5 | 0x10 | 0x300 | 0x2000 = 0x2315.
void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS* p) {
  uint32_t config = (p->addr_cycles & 7) | (p->two_cycle_read ? kCfgTwoCycleRead : 0);
  m_BusWidth = static_cast<uint8_t>(p->bus_width);
  if (p->bus_width == 8) {
    m_DataMask = 0xFF;
    config |= 0x300;
    m_Buf2OffsetField = m_Revision >= 4 ? 0x4000 : 0x1000;
    // Half of the 0x4800-byte ring, in bus units: 0x2400 bytes here, 0x1200 words on a 16-bit bus.
    m_ZKHalfSize = 0x2400;
  } else if (p->bus_width == 16) {
    m_DataMask = 0xFFFF;
    config |= 0x400;
    m_Buf2OffsetField = m_Revision >= 4 ? 0x1000 : 0x800;
    m_ZKHalfSize = 0x1200;
  } else {
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "unsupported data width");
  }
  // The field is three bits wide, so wait states above 7 lose their upper bits: 9 is stored as 1.
  config |= (p->fpga_wait_states << 12) & 0x7000;
  // Counted in bus words, not bytes; GetBitErrStatus multiplies by the bus width to get the page
  // size in bytes.
  m_PageWords = p->page_words & 0xFFFF;

  // A write to the page buffer between a register write and its read-back keeps the
  // bus from answering with the value it still holds.
  bus::Write32(m_SM_COUNT_REG, config);
  bus::Write32(m_FPGA_BRAM_p, 0);
  const uint32_t configBack = bus::Read32(m_SM_COUNT_REG);
  if (configBack != config) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "SM_COUNT_REG verify fail");
  bus::Write32(m_SM_START_ADDR_REG, m_PageWords);
  bus::Write32(m_FPGA_BRAM_p, 0);
  const uint32_t lengthBack = bus::Read32(m_SM_START_ADDR_REG);
  if (lengthBack != m_PageWords)
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "m_SM_START_ADDR_REG verify fail");
  dbgprintf("NandAPI params: PageSize=%d\tNumAddrBytes=%d\tTwoByteReadCmd=%d\tWaitStates=%d\n",
            static_cast<int>(lengthBack & 0xFFFF), static_cast<int>(configBack & 7),
            static_cast<int>((configBack >> 4) & 1), static_cast<int>((configBack >> 12) & 7));

  const uint16_t v = m_FPGAVersion;
  // Just these versions get the wait register written. On the others a requested delay has no
  // effect beyond the log message.
  if (((v == 0xF110 || v == 0xF111) && m_Revision >= 6) || v == 0xF116) {
    // Microseconds times 48 clocks: a delay of 100 gives 4800.
    const uint32_t clocks = p->busy_poll_delay_us * 48;
    bus::Write32(m_SM_BUSYWAIT_REG, clocks);
    dbgprintf("*m_SM_BUSYWAIT_REG = #%d(clks at 48Mhz)\n", static_cast<int>(clocks));
  } else if (p->busy_poll_delay_us) {
    dbgprintf("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #%d!!!!!\n",
              static_cast<int>(p->busy_poll_delay_us));
  }
}

// ---- the machine ---------------------------------------------------------------------

void NANDHardwareAPI::SM_Clear() {
  // The reset bit stays set until the timer count changes, then the whole control register is
  // zeroed, which also drops the data input selection. The length register is cleared as well, so
  // a transfer needs its length set again afterwards.
  bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) | kCtrlReset);
  // Hold the reset for one tick of the board's timer; a stopped timer must not hang us.
  const uint16_t start = bus::Read16(kCpmTimer1Count);
  // Waiting for a change rather than a difference means the hold lasts at most one count, and
  // wrap-around of the 16-bit value does no harm.
  uint32_t reads = 0;
  while (bus::Read16(kCpmTimer1Count) == start)
    if (++reads >= kTimerReads) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "Clear: SM busy fail");
  bus::Write32(m_SM_CTRL_REG, 0);
  bus::Write32(m_SM_START_ADDR_REG, 0);

  // Busy is tested before the general non-zero check so that a machine still running gets its own
  // message.
  const uint32_t control = bus::Read32(m_SM_CTRL_REG);
  if (control & kCtrlBusy) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "Clear: SM busy fail");
  if (control != 0) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "Clear: SM reset failed");
  if (bus::Read32(m_SM_COMP_Q_REG) != 0)
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "Clear: Compare result reset failed");
  if (bus::Read32(m_SM_BIT_ERR_REG) != 0)
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "Clear: BitError result reset failed");
}

// Reads five words from addr whatever the number of address cycles, so the caller must supply
// five. Slot 1 begins at byte 0x20, word 8, halfway through the 16-word buffer.
void NANDHardwareAPI::SM_SetNandAddr(const uint32_t* addr, bool slot1) {
  const BusAddr slot = m_SM_ADDR_BUF_p + (slot1 ? 0x20 : 0);
  for (uint32_t i = 0; i < 5; ++i) bus::Write32(slot + 4 * i, addr[i]);
}

// Loads a page as big-endian words, so data[0] ends up in the top byte of the first word. A count
// that is no multiple of 4 still writes a full last word: 6 bytes give one whole word and then
// data[4], data[5], 0xFF, 0xFF.
void NANDHardwareAPI::CopyData2BRAM(const uint8_t* data, bool second, uint32_t bytes) {
  BusAddr dest = m_FPGA_BRAM_p;
  if (second) {
    // The FPGAs before revision 4 keep the second page in the upper half of buffer 0; the
    // streaming ones keep both pages in the stream buffer whatever their revision.
    dest = m_Revision < 4 && !StreamingFPGA() ? m_FPGA_BRAM_p + kSecondBufferLegacyOffset : m_FPGA_BRAM3_p;
  }
  const uint32_t whole = bytes / 4;
  for (uint32_t k = 0; k < whole; ++k) bus::Write32(dest + 4 * k, LoadBE32(data + 4 * k));
  if (const uint32_t rest = bytes % 4) {
    // The last word from the bytes there are; the cells past the page read erased.
    uint8_t tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (uint32_t j = 0; j < rest; ++j) tail[j] = data[4 * whole + j];
    bus::Write32(dest + 4 * whole, LoadBE32(tail));
  }
}

// Selects the page length and which buffer half the machine works on. Both start methods call it
// before setting their start bit, because the machine needs the length in place when it begins.
// Lengths are cut to 16 bits, as the bits above carry the buffer flag and offset.
void NANDHardwareAPI::SetSMLength(uint32_t words, bool second) {
  uint32_t length = words & 0xFFFF;
  // For an 8-bit bus below revision 4 and 2112 words (0x840) this gives 0x20000000 | 0x10000000 |
  // 0x840 = 0x30000840.
  if (second) length |= kLenSecondBuffer | m_Buf2OffsetField << 16;
  bus::Write32(m_SM_START_ADDR_REG, length);
  // Written for the first page too, as 0, so the offset of an earlier second page does not linger.
  if (StreamingFPGA()) bus::Write32(m_ZK_BUF2_OFFSET_REG, second ? m_ZKHalfSize : 0);
}

void NANDHardwareAPI::SM_DataWriteBuff8(uint32_t words, bool second) {
  SetSMLength(words, second);
  // Returns with the operation under way; SM_ProgData_GetResult waits for the end. The
  // read-modify-write keeps the data input selection in the same register.
  bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) | kCtrlProgram);
}

// The return value is a constant 0 and says nothing about the comparison, whose outcome comes from
// SM_VerData_GetResult. With fresh false the start uses the continued-compare bit instead.
int NANDHardwareAPI::SM_DataCompareBuff8(uint32_t words, bool second, bool fresh) {
  SetSMLength(words, second);
  bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) | (fresh ? kCtrlCompare : kCtrlCompareContinued));
  return 0;
}

// Unlike SM_Clear this neither waits for a timer tick nor verifies anything, and it preserves the
// other control bits, so the data input selection survives a timeout.
void NANDHardwareAPI::PulseSMReset() {
  bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) | kCtrlReset);
  bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) & ~kCtrlReset);
}

// Turns a stuck control value into a mask of failed devices. A busy machine counts against all of
// them, and is tested first because it outranks the device bits.
uint32_t NANDHardwareAPI::SMTimeoutMask(const char* op, uint32_t v) {
  if (v & kCtrlBusy) {
    dbgprintf("%s: SM timeout\n", op);
    return 0xFF;
  }
  if (v & kCtrlDutBusy) {
    const uint32_t m = (v & kCtrlDutBusy) >> 4;
    dbgprintf("%s: DUT timeout, mask 0x%X\n", op, static_cast<unsigned>(m));
    // The device bits appear in both nibbles: v = 0x30 gives 0x3 | 0x30 = 0x33.
    return m | (v & kCtrlDutBusy);
  }
  dbgprintf("%s: unexpected failure \n", op);
  return 0xFF;
}

// Returns the last control value read and does not raise on a timeout. Callers test the low byte
// themselves: zero means idle, anything else means that the polls ran out.
uint32_t NANDHardwareAPI::SMWaitIdle(int32_t polls) {
  uint32_t v = 0;
  for (int32_t n = polls; n >= 0; --n) {
    v = bus::Read32(m_SM_CTRL_REG);
    if ((v & 0xFF) == 0) break;
  }
  return v;
}

uint32_t NANDHardwareAPI::SM_ProgData_GetResult() {
  const uint32_t last = SMWaitIdle(kProgPolls);
  if ((last & 0xFF) == 0) return 0;
  const uint32_t result = SMTimeoutMask("ProgData_GetResult", last);
  // Comes after the control value has been captured in last, so the reset cannot alter the
  // reported mask.
  PulseSMReset();
  return result & 0xFF;
}

// Combines timeouts and compare failures into one mask, 0 meaning that all matched. A raised bit
// can therefore mean either a mismatch or a device that stayed busy.
uint32_t NANDHardwareAPI::SM_VerData_GetResult() {
  uint32_t result = 0;
  const uint32_t last = SMWaitIdle(kVerPolls);
  if ((last & 0xFF) != 0) {
    // The compare result is read before the reset, since SM_Clear expects this register to be zero
    // after one and the mismatches found so far would be lost.
    result = SMTimeoutMask("VerData_GetResult", last) | bus::Read32(m_SM_COMP_Q_REG);
    PulseSMReset();
  }
  result |= bus::Read32(m_SM_COMP_Q_REG);
  // Timeout masks fit in eight bits, so a larger value can come only from the compare register and
  // is treated as a hardware fault.
  if (result > 0xFF) {
    dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X\n", static_cast<unsigned>(result));
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "VerData_GetResult: invalid SM_COMP_Q_REG");
  }
  return result & 0xFF;
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
  const uint32_t v = bus::Read32(m_SM_COUNT_REG);
  bus::Write32(m_SM_COUNT_REG, on ? v | kCfgInterleavedVerify : v & ~kCfgInterleavedVerify);
}

// Hands the bus lines to the machine, using the mask chosen by SM_InitNandParameters.
// SM_ResetSwitchMask is the counterpart that releases them again.
void NANDHardwareAPI::SM_SetSwitchMask(int mux, int input) {
  bus::Write32(m_SM_DATA_MASK_REG, m_DataMask);
  bus::Write32(m_SM_PIN_FLAGS_REG, m_PinFlags);
  bus::Write32(m_SM_STROBE_FLAGS_REG, m_StrobeKinds);
  ZK_DataInputSel(input);
  ZK_SetBRAM_Mux(mux);
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
  bus::Write32(m_SM_DATA_MASK_REG, 0);
  bus::Write32(m_SM_PIN_FLAGS_REG, 0);
  bus::Write32(m_SM_STROBE_FLAGS_REG, 0);
  ZK_DataInputSel(0);
  ZK_SetBRAM_Mux(0);
}

void NANDHardwareAPI::ZK_DataInputSel(int input) {
  const uint32_t v = bus::Read32(m_SM_CTRL_REG);
  if (input == 0) {
    bus::Write32(m_SM_CTRL_REG, v & ~kCtrlDataInput1);
  } else if (input == 1) {
    bus::Write32(m_SM_CTRL_REG, v | kCtrlDataInput1);
  } else {
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "assert failed: false");
  }
}

// Accepts 0 and 2. The two-bit field is cleared by a write of its own first, so a change to the
// ring passes through 0, and a bad value raises with the field already cleared.
void NANDHardwareAPI::ZK_SetBRAM_Mux(int mux) {
  const uint32_t v = bus::Read32(m_MS_CTRL_REG) & ~kMsMux;
  bus::Write32(m_MS_CTRL_REG, v);
  if (mux == 2) {
    bus::Write32(m_MS_CTRL_REG, v | kMsMuxRing);
  } else if (mux != 0) {
    RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "assert failed: false");
  }
}

// Returns the raw status on every path, and adds per-sector counts to errs only when the records
// are available and wanted. Counts are added to what errs already holds, so the caller clears it
// beforehand.
uint32_t NANDHardwareAPI::GetBitErrStatus(uint8_t (*errs)[4], uint16_t mainBytes) {
  const uint32_t status = bus::Read32(m_SM_BIT_ERR_REG);
  if (!HasBitErrRecordBuffer() || status == 0 || m_ErrBitsAllowedPerSector == 0 || !errs) return status;
  const uint32_t active = LM_Phapi::ActiveDUTMaskGet() & 0xF;
  uint32_t sum = 0;
  // One status byte per device: 0x0302 with devices 0 and 1 active gives a sum of 5. Inactive
  // devices are left out here and in the record loop, so that the two totals can meet.
  for (uint32_t d = 0; d < 4; ++d)
    if (active >> d & 1) sum += (status >> (8 * d)) & 0xFF;
  if (sum == 0) return status;

  dbgprintf("dwErrBRegValue = 0x%X\n", static_cast<unsigned>(status));
  const uint32_t busBytes = m_BusWidth == 16 ? 2 : 1;
  const uint32_t pageBytes = m_PageWords * busBytes;
  uint32_t seen = 0;
  for (uint32_t r = 0; r < kMaxBitErrRecords && seen < sum; ++r) {
    const uint32_t record = bus::Read32(m_BIT_ERR_RECORD_p + 4 * r);
    dbgprintf("ErrBRecord = 0x%X\n", static_cast<unsigned>(record));
    // The upper half of a record is a position in bus words, the lower half one 4-bit count per
    // device. On a 16-bit bus 0x01000021 means byte 512, one error on device 0 and two on device
    // 1.
    const uint32_t pos = (record >> 16) * busBytes;
    // Rows of 528-byte sectors, or of 512-byte main sectors followed by 16-byte spare
    // units. A record past the page or the caller's 16 rows counts but lands nowhere.
    uint32_t row = kSectorRows;
    if (pos < pageBytes) {
      if (m_SectorStructure == 0) {
        row = pos / 528;
      } else {
        // With 2048 main bytes, position 1030 falls in row 2, and spare position 2082 also in row
        // 2, (2082 - 2048) / 16, so a sector and its spare unit share a row.
        row = pos < mainBytes ? pos / 512 : (pos - mainBytes) / 16;
      }
    }
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t c = (record >> (4 * d)) & 0xF;
      if (!(active >> d & 1) || c == 0) continue;
      // Counted even when the row is out of range; otherwise seen could not reach sum and the loop
      // would read on through stale records.
      seen += c;
      if (row < kSectorRows) {
        const uint32_t total = errs[row][d] + c;
        // Held at 255, as a wrapped byte would make a very bad sector look good.
        errs[row][d] = static_cast<uint8_t>(total < 255 ? total : 255);
      }
    }
  }
  return status;
}

// ---- mass-storage register bits ------------------------------------------------------

void NANDHardwareAPI::SD_MassStorageSetNumPages(int pages) {
  const uint32_t v = bus::Read32(m_MS_CTRL_REG) & ~kMsPagesMask;
  bus::Write32(m_MS_CTRL_REG, v | ((static_cast<uint32_t>(pages - 1) << kMsPagesShift) & kMsPagesMask));
}

void NANDHardwareAPI::ZK_MassStorageSetAddrWrapMode(int on) {
  const uint32_t v = bus::Read32(m_MS_CTRL_REG);
  bus::Write32(m_MS_CTRL_REG, on ? v | kMsAddrWrap : v & ~kMsAddrWrap);
}

// Puts the stream settings back to wrap off, switches released and 16 pages. It does not reset the
// machine itself; that is left to SM_Clear.
void NANDHardwareAPI::ZK_Reset() {
  ZK_MassStorageSetAddrWrapMode(0);
  SM_ResetSwitchMask();
  SD_MassStorageSetNumPages(16);
}
