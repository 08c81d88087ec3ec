// Erase: the whole device block by physical block, or the scheme's logical blocks
// through its translation; one block at a time on every enabled socket.
#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandSpan.h"
#include "StdNandInternal.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint8_t kCmdErase = 0x60;
constexpr uint8_t kCmdEraseConfirm = 0xD0;
constexpr uint32_t kTimingResetAtEnd = 0x8;
constexpr uint32_t kChipEraseThroughScheme = 0x1;

}  // namespace

HostSocketsOff::HostSocketsOff(FlashProgAPI* host, uint32_t dutMask) : host_(host) {
  for (uint32_t d = 0; d < 4; ++d) {
    const uint16_t socket = static_cast<uint16_t>(4 - d);
    if ((dutMask & (1u << d)) && host_->SocketStateGet(socket) == kSocketStateOn) {
      host_->SocketStateSet(kSocketStateOff, socket);
      off_ |= 1u << d;
    }
  }
}

HostSocketsOff::~HostSocketsOff() {
  for (uint32_t d = 0; d < 4; ++d)
    if (off_ & (1u << d)) host_->SocketStateSet(kSocketStateOn, 4 - d);
}

int StdNand::Erase() {
  DutsSwitchedOffGuard sockets(*this);
  SwitchToDie(0, nullptr);
  if ((m_DevParms_p->chip_flags & kChipEraseThroughScheme) || m_bb_mgr_p->NeedBBMStyleErase()) return EraseUsingBBM();
  return EraseFullDevice();
}

uint16_t StdNand::EraseStatusWait() {
  // From READ STATUS on, a gang read shows per DUT a chip that is busy, write-protected
  // or whose erase failed.
  Command(nand_cmd::kReadStatus);
  CompareSet(static_cast<uint16_t>(m_ReadyBit | 0x80), static_cast<uint16_t>(~(m_ReadyBit | 0x81)));
  uint16_t status = GangRead();
  for (uint32_t reads = 1; status && reads < m_DevParms_p->erase_timeout; ++reads) {
    Spin(100);
    status = GangRead();
  }
  return status;
}

int StdNand::EraseBlock(uint32_t block, const uint32_t* dieRel, const uint32_t* phys) {
  (void)phys;
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  if (BlkAddSet(kCmdErase, false, block, dieRel, 0, m_read_timeout, true)) return ALG_ERASE_FAIL;
  Command(kCmdEraseConfirm);
  Spin(10);
  const uint16_t status = EraseStatusWait();
  if (status) {
    dbgprintf("StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, DUT3=#%d, "
              "DUT4=#%d\n",
              static_cast<int>(block), static_cast<int>(dieRel[0]), static_cast<int>(dieRel[1]),
              static_cast<int>(dieRel[2]), static_cast<int>(dieRel[3]));
    if (!MisCompare(ERASE, static_cast<uint8_t>(status & 0xFF), block << 12, static_cast<uint16_t>(m_ReadyBit | 0x80)))
      return ALG_ERASE_FAIL;
  }
  if (!(m_DevParms_p->timing_flags & kTimingResetAtEnd) && ResetDie()) return ALG_ERASE_FAIL;
  return 0;
}

int StdNand::EraseFullDevice() {
  dbgprintf("StdNand::EraseFullDevice()\n");
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint32_t schemeBlocks = m_bb_mgr_p->NumBlocksProgGet();
  const uint32_t offset = static_cast<uint32_t>(m_BlockOffset);
  CeSet(PIN_HIGH);
  int result = 0;
  for (uint32_t die = 0; die < Dies() && !result; ++die) {
    SwitchToDie(die, nullptr);
    const NandDieInfo& info = m_die_info_p[die];
    for (uint32_t b = info.first_block; b <= info.last_block && b < m_DevBlocks && !result; ++b) {
      // Blocks the scheme does not walk are erased without asking the host.
      if (b < schemeBlocks && !host->SectorSelectGet(0, b + offset)) continue;
      if (host->SysEvtChk()) {
        result = ALG_STOPPED;
        break;
      }
      // Without a scheme factory bad blocks are erased like every other block.
      uint32_t bad = 0;
      if (m_BBHandlingType)
        for (uint32_t d = 0; d < 4; ++d)
          if (IsBlockBad(d, b)) bad |= 1u << d;
      HostSocketsOff off(host, bad);
      uint32_t dieRel[4];
      BlockNumTranslate(b, nullptr, dieRel, nullptr);
      const uint32_t phys[4] = {b, b, b, b};
      // A failure while a bad socket is off is that socket's block, which is forgiven.
      if (EraseBlock(b, dieRel, phys) && !off.Mask()) result = ALG_ERASE_FAIL;
    }
  }
  if ((m_DevParms_p->timing_flags & kTimingResetAtEnd) && ResetDevice()) result = ALG_ERASE_FAIL;
  SwitchToDie(0, nullptr);
  return result;
}

int StdNand::EraseUsingBBM() {
  dbgprintf("StdNand::EraseUsingBBM()\n");
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint32_t blocks = m_bb_mgr_p->NumBlocksProgGet();
  const uint32_t offset = static_cast<uint32_t>(m_BlockOffset);
  CeSet(PIN_LOW);
  int result = 0;
  for (uint32_t b = 0; b < blocks && !result; ++b) {
    if (!host->SectorSelectGet(0, b + offset)) continue;
    if (host->SysEvtChk()) {
      result = ALG_STOPPED;
      break;
    }
    result = ForEachDieOfBlock(b, false, [&](const uint32_t* dieRel) -> int {
      return EraseBlock(b, dieRel, nullptr) ? ALG_ERASE_FAIL : 0;
    });
  }
  if ((m_DevParms_p->timing_flags & kTimingResetAtEnd) && ResetDevice()) result = ALG_ERASE_FAIL;
  return result;
}
