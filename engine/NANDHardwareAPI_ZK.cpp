// The mass-storage stream of the streaming FPGAs: streamed starts of the page state
// machine, loads of 512-byte pages into the ring, the ring's address, and copies out of
// the ring window.
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "NANDHardwareAPI.h"
#include "NANDHardwareAPIBits.h"
#include "SourceFile.h"
#include "bus/Bus.h"

namespace {

using namespace sm_bits;

// SD_MassStorageWaitDone counts from here down to -1.
constexpr int32_t kWaitDonePolls = 750000;
// SD_MassStorageWaitDone polls for completion, but these rounds poll for the opposite: the
// interface has to stay idle through all of them after an address write.
constexpr int kAddrBusyRounds = 10;
constexpr int kAddrReadBacks = 10000;
// The streaming buffer address register ignores these bits on read-back.
constexpr uint32_t kAddrIgnored = 0x7;

}  // namespace

// Sets up a streamed operation and starts it last, once length and ring offset are in place. An
// operation other than program, blank check or verify gets the registers prepared but no start
// bit.
void NANDHardwareAPI::ZK_StartOp(AlgorithmTypes::DEV_OP_E op, uint32_t words, uint32_t ringOffset, bool fresh,
                                 bool setLength, bool second) {
  if (bus::Read32(m_SM_CTRL_REG) & kCtrlBusy) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "ZK_StartOp: SM is busy!");
  const bool x16 = m_BusWidth == 16;
  if (setLength) {
    // The interface counts bytes while the machine counts bus words: 1056 words on a 16-bit bus
    // become 2112 bytes.
    const uint32_t bytes = x16 ? words * 2 : words;
    bus::Write32(m_MS_LENGTH_REG, bytes);
    bus::Write32(m_MS_LENGTH2_REG, bytes);
  }
  bus::Write32(m_SM_START_ADDR_REG, (words & 0xFFFF) | (second ? kLenSecondBuffer : 0));
  // Offsets past the end wrap round: 0x4A00 becomes 0x200, which is written as 0x100 on a 16-bit
  // bus.
  const uint32_t offset = ringOffset % kRingBytes;
  // The machine counts the ring in bus words.
  bus::Write32(m_ZK_BUF2_OFFSET_REG, x16 ? offset / 2 : offset);
  uint32_t start = 0;
  if (op == AlgorithmTypes::PROGRAM) {
    start = kCtrlProgram;
  } else if (op == AlgorithmTypes::BLANK_CHECK || op == AlgorithmTypes::VERIFY) {
    start = fresh ? kCtrlCompare : kCtrlCompareContinued;
  }
  if (start) bus::Write32(m_SM_CTRL_REG, bus::Read32(m_SM_CTRL_REG) | start);
}

void NANDHardwareAPI::SD_MassStorageWaitDone() {
  uint32_t status = bus::Read32(m_MS_CTRL_REG);
  for (int32_t n = kWaitDonePolls; status & kMsBusy; --n) {
    // Thrown once n reaches -1, after 750002 reads that all showed busy.
    if (n < 0) ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
    status = bus::Read32(m_MS_CTRL_REG);
  }
  // Error bits are examined only after busy has dropped; all three lead to the same error code.
  if (status & kMsError0) ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
  if (status & kMsError1) ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
  if (status & kMsError2) ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
}

// Chosen by argument type: passing 1 loads one page, passing true calls the overload below and
// selects the upper half. The count is stored less one, as in SD_MassStorageSetNumPages.
void NANDHardwareAPI::SD_MassStorageLoad(int pages) {
  const uint32_t v = bus::Read32(m_MS_CTRL_REG);
  if (v & kMsBusy) ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, nullptr);
  const uint32_t count = (static_cast<uint32_t>(pages - 1) << kMsPagesShift) & kMsPagesMask;
  bus::Write32(m_MS_CTRL_REG, (v & ~kMsPagesMask) | count | kMsLoad);
}

// Leaves the page count as last set, so that has to be right beforehand.
void NANDHardwareAPI::SD_MassStorageLoad(bool upperHalf) {
  const uint32_t v = bus::Read32(m_MS_CTRL_REG) & ~kMsUpperHalf;
  bus::Write32(m_MS_CTRL_REG, v | (upperHalf ? kMsUpperHalf : 0) | kMsLoad);
}

uint32_t NANDHardwareAPI::ZK_MassStorageGetCurrentBRAMBuffer() {
  return (bus::Read32(m_MS_CTRL_REG) & kMsUpperHalf) ? 1 : 0;
}

// The address may change only while the interface is idle, hence the busy checks before and after
// the write. The register takes twice the address, and the repeated read-back demands a value that
// stays stable. With addr 0x101, 0x202 is written and compared as 0x200.
void NANDHardwareAPI::ZK_MassStorageSetBRAMAddr(uint32_t addr) {
  if (bus::Read32(m_MS_CTRL_REG) & kMsBusy) RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "%s", "SM_BUSY\n");
  const uint32_t value = 2 * addr;
  bus::Write32(m_ZK_BRAM_ADDR_REG, value);
  for (int i = 0; i < kAddrBusyRounds; ++i)
    if (bus::Read32(m_MS_CTRL_REG) & kMsBusy) RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "SM_BUSY: i=%03d\n", i);
  for (int i = 0; i < kAddrReadBacks; ++i)
    if ((bus::Read32(m_ZK_BRAM_ADDR_REG) & ~kAddrIgnored) != (value & ~kAddrIgnored))
      RaiseF(ERR_RUNTIME, __LINE__, THIS_MODULE, "i=%03d\n", i);
}

// Copies from the ring window in big-endian order, so dest gets the top byte of each word first.
// Size and offset must be multiples of 4 because the window is read in whole words.
void NANDHardwareAPI::ZK_CopyBRAMBuffer(uint8_t* dest, uint32_t bytes, uint32_t offset, bool setLength) {
  if (bytes % 4 != 0) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "assert failed: (nBytes%4)==0");
  if (offset % 4 != 0) RaiseF(ERR_ASSERT, __LINE__, THIS_MODULE, "%s", "assert failed: (byte_addr%4)==0");
  if (setLength) {
    bus::Write32(m_MS_LENGTH_REG, bytes);
    bus::Write32(m_MS_LENGTH2_REG, bytes);
  }
  uint32_t at = offset % kRingBytes;
  for (uint32_t k = 0; k < bytes / 4; ++k) {
    StoreBE32(dest + 4 * k, bus::Read32(m_ZK_RING_p + at));
    // Wraps at the ring's end: after the word at 0x47FC comes the one at 0, so a page that
    // straddles the end is copied in one call.
    at = (at + 4) % kRingBytes;
  }
}
