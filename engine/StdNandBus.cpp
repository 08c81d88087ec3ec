// The bus machinery every device operation shares: block translation per DUT, dies and
// chip enable, switching sockets off and on, command and address cycles with a row per
// DUT, the bounded busy poll, resets and the processor-driven page writes.
#include <cstring>

#include "ByteOrder.h"
#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"

// ---- primitives ----

void StdNand::CeSet(PIN_LEVEL_E level) { m_nand_api_p->PinSet(m_pinCE, level); }

void StdNand::Command(uint8_t cmd) {
  m_nand_api_p->SetCLE(true);
  bus::Write16(m_nand_api_p->m_GangSktPort, cmd);
  m_nand_api_p->SetCLE(false);
}

void StdNand::AddressLatch(uint8_t value) {
  m_nand_api_p->SetALE(true);
  bus::Write16(m_nand_api_p->m_GangSktPort, value);
  m_nand_api_p->SetALE(false);
}

void StdNand::ReadIdCommand() {
  Command(nand_cmd::kReadId);
  AddressLatch(0x00);
}

uint16_t StdNand::GangRead() { return bus::Read16(m_nand_api_p->m_GangSktPort); }

void StdNand::CompareSet(uint16_t value, uint16_t mask) {
  bus::Write16(m_CompareDataRegAddr, value);
  bus::Write16(m_CompareMaskRegAddr, mask);
}

uint32_t StdNand::Dies() const { return ((m_DevParms_p->chip_flags >> 8) & 0xF) + 1; }

bool StdNand::TwoCycleRead() const { return (m_DevParms_p->cmd_flags & dev_flag::kCmdTwoCycleRead) != 0; }

uint32_t StdNand::AddressCycles(uint32_t column, const uint32_t rows[4], bool rowOnly, uint16_t cycles[5][4]) const {
  uint32_t columnCycles = 0, rowCycles = 0;
  switch (m_AleStyle) {
    case 0: columnCycles = 1, rowCycles = 2; break;
    case 1: columnCycles = 1, rowCycles = 3; break;
    case 2:
    case 4: columnCycles = 2, rowCycles = 2; break;
    case 3:
    case 5:
    case 6:
    case 7: columnCycles = 2, rowCycles = 3; break;
    default: return 0;
  }
  uint32_t n = 0;
  if (!rowOnly) {
    for (uint32_t c = 0; c < columnCycles; ++c, ++n)
      for (uint32_t d = 0; d < 4; ++d) cycles[n][d] = static_cast<uint16_t>((column >> (8 * c)) & 0xFF);
  }
  for (uint32_t r = 0; r < rowCycles; ++r, ++n)
    for (uint32_t d = 0; d < 4; ++d) cycles[n][d] = static_cast<uint16_t>((rows[d] >> (8 * r)) & 0xFF);
  return n;
}

void StdNand::CommandAddressed(uint8_t cmd, uint32_t column, const uint32_t rows[4], bool rowOnly) {
  const uint32_t flags = m_DevParms_p->cmd_flags;
  Command(cmd);
  if (flags & dev_flag::kCmdCeToggle) {
    CeSet(PIN_HIGH);
    CeSet(PIN_LOW);
  }
  uint16_t cycles[5][4];
  const uint32_t n = AddressCycles(column, rows, rowOnly, cycles);
  for (uint32_t i = 0; i < n; ++i) {
    if (flags & dev_flag::kCmdMaskAddress) {
      IrqGuard masked;
      m_nand_api_p->AddrWriteSet(cycles[i]);
    } else {
      m_nand_api_p->AddrWriteSet(cycles[i]);
    }
  }
}

// ---- blocks and dies ----

bool StdNand::BlockNumTranslate(uint32_t logical, uint32_t* phys, uint32_t* dieRel, uint32_t* dieIdx) {
  // Only a caller with physical blocks gets the scheme's translation; without them the
  // block is physical already and the scheme is not asked.
  const bool inRange =
      phys && (m_bb_mgr_p->NumBlocksProgGet() > logical || m_bb_mgr_p->NumBlocksReadGet() > logical);
  uint32_t work[4];
  for (uint32_t d = 0; d < 4; ++d) {
    work[d] = phys && !inRange ? phys[d] : logical;
    if (dieRel) dieRel[d] = work[d];
    if (dieIdx) dieIdx[d] = 0;
  }
  if (inRange) m_bb_mgr_p->BlockNumTranslate(logical, work);

  const bool subtract = (m_DevParms_p->chip_flags & dev_flag::kChipSubtractStartBlock) != 0;
  const uint32_t dies = Dies();
  for (uint32_t d = 0; d < 4; ++d) {
    if (phys) phys[d] = work[d];
    for (uint32_t i = 0; i < dies; ++i) {
      const NandDieInfo& die = m_die_info_p[i];
      if (die.first_block <= work[d] && work[d] <= die.last_block) {
        if (dieIdx) dieIdx[d] = i;
        if (dieRel) dieRel[d] = subtract ? work[d] - die.first_block : work[d];
        break;
      }
    }
  }
  return true;
}

bool StdNand::CheckDieExist(uint32_t die, const uint32_t* dieIdx) {
  if (Dies() <= 1 || !dieIdx) return true;
  for (uint32_t d = 0; d < 4; ++d)
    if (dieIdx[d] == die) return true;
  return false;
}

bool StdNand::SwitchToDie(uint32_t die, const uint32_t* dieIdx) {
  if (Dies() <= 1) return true;
  CeSet(PIN_HIGH);
  uint32_t keep = 0xFF;
  if (dieIdx) {
    keep = 0;
    for (uint32_t d = 0; d < 4; ++d)
      if (dieIdx[d] == die) keep |= 1u << d;
  }
  if (!SetDutsState(keep)) return false;
  m_pinCE = m_die_info_p[die].pin_ce;
  CeSet(PIN_LOW);
  m_DevParms_p->device_id = static_cast<uint16_t>(m_die_info_p[die].device_id);
  return true;
}

// ---- sockets ----

bool StdNand::SetDutsState(uint32_t keepMask) {
  if (m_DevParms_p->timing_flags & dev_flag::kTimingDriveFFBeforeSwitch)
    bus::Write16(m_nand_api_p->m_GangSktPort, 0xFF);
  for (uint32_t d = 0; d < 4; ++d) {
    const uint32_t bit = 1u << d;
    const bool active = (LM_Phapi::ActiveDUTMaskGet() & bit) != 0;
    if (!(keepMask & bit) && active) {
      m_FlashProgAPI_p->SocketStateSet(kSocketStateOff, 4 - d);
      m_DutsSwitchedOff |= bit;
      if (m_LegacyAdapter) {
        CeSet(PIN_HIGH);
        CeSet(PIN_LOW);
      }
    } else if ((keepMask & bit) && !active && (m_DutsSwitchedOff & bit)) {
      m_FlashProgAPI_p->SocketStateSet(kSocketStateOn, 4 - d);
      m_DutsSwitchedOff &= ~bit;
      if (m_LegacyAdapter) CeSet(PIN_LOW);
    }
  }
  return LM_Phapi::ActiveDUTMaskGet() != 0;
}

void StdNand::DisableAllDutsExcept(int dut, bool* wasOn) {
  for (int d = 0; d < 4; ++d) {
    wasOn[d] = false;
    if (d == dut) continue;
    const uint16_t socket = static_cast<uint16_t>(4 - d);
    if (m_FlashProgAPI_p->SocketStateGet(socket) == kSocketStateOn) {
      m_FlashProgAPI_p->SocketStateSet(kSocketStateOff, socket);
      wasOn[d] = true;
    }
  }
}

void StdNand::EnableDutsExcept(int dut, const bool* wasOn) {
  for (int d = 0; d < 4; ++d)
    if (d != dut && wasOn[d]) m_FlashProgAPI_p->SocketStateSet(kSocketStateOn, static_cast<uint32_t>(4 - d));
}

void StdNand::RestoreSwitchedOffDuts() {
  if (!m_DutsSwitchedOff || !m_FlashProgAPI_p) return;
  for (uint32_t d = 0; d < 4; ++d)
    if (m_DutsSwitchedOff & (1u << d)) m_FlashProgAPI_p->SocketStateSet(kSocketStateOn, 4 - d);
  m_DutsSwitchedOff = 0;
}

// ---- command cycles and waits ----

int StdNand::BlkAddSet(uint8_t cmd, bool waitAfter, uint32_t block, const uint32_t* phys, uint32_t page,
                       uint32_t timeout, bool rowOnly) {
  const uint32_t address = DeviceAddrCompute(block, page);
  const int polls = static_cast<int>(timeout);
  if (BusyWait(polls, READ, address, true)) return 1;
  if ((m_ResetBeforeProgram && cmd == nand_cmd::kProgram) ||
      (m_ResetBeforeRead && (cmd == nand_cmd::kRead || cmd == nand_cmd::kReadConfirm))) {
    CeSet(PIN_HIGH);
    CeSet(PIN_LOW);
    Command(nand_cmd::kReset);
    if (BusyWait(static_cast<int>(m_reset_timeout), READ, 0, true)) return 1;
  }
  uint32_t rows[4];
  for (uint32_t d = 0; d < 4; ++d) rows[d] = phys[d] * m_PagesPerBlock + (page & 0xFFFF);
  CommandAddressed(cmd, 0, rows, rowOnly);
  if (waitAfter) {
    if (BusyWait(polls, READ, address, true)) return 1;
    Command(cmd);
  }
  return 0;
}

int StdNand::BlkAddSet(uint8_t cmd, bool waitAfter, uint32_t logical, uint32_t page, uint32_t timeout,
                       bool rowOnly) {
  uint32_t phys[4] = {logical, logical, logical, logical};
  uint32_t dieRel[4];
  BlockNumTranslate(logical, phys, dieRel, nullptr);
  return BlkAddSet(cmd, waitAfter, logical, dieRel, page, timeout, rowOnly);
}

int StdNand::BusyWait(int polls, DEV_OP_E op, uint32_t address, bool report) {
  // From READ STATUS on, a gang read answers 0 while every enabled chip is ready and
  // otherwise a bit per DUT that is not.
  CompareSet(m_ReadyBit, static_cast<uint16_t>(~m_ReadyBit));
  Command(nand_cmd::kReadStatus);
  if (polls <= 0) return 0;
  uint16_t last = 0;
  for (int i = 0; i < polls; ++i) {
    last = GangRead();
    if (last == 0) return 0;
    if (m_DevParms_p->chip_flags & dev_flag::kChipStatusAgain) Command(nand_cmd::kReadStatus);
    Spin(10);
  }
  if (!report) return 0;
  return MisCompare(op, static_cast<uint8_t>(last & 0xFF), address, 0) ? 0 : 1;
}

bool StdNand::ResetDevice() {
  bool failed = false;
  for (uint32_t die = 0; die < Dies() && !failed; ++die) {
    SwitchToDie(die, nullptr);
    failed = ResetDie();
  }
  SwitchToDie(0, nullptr);
  CeSet(PIN_HIGH);
  return failed;
}

bool StdNand::ResetDie() {
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  Command(nand_cmd::kReset);
  if (BusyWait(static_cast<int>(m_reset_timeout), READ, 0, true)) return true;
  const uint32_t blockZero[4] = {0, 0, 0, 0};
  const bool failed = BlkAddSet(nand_cmd::kRead, true, 0, blockZero, 0, m_read_timeout, false) != 0;
  CeSet(PIN_HIGH);
  return failed;
}

// ---- processor-driven page data ----

void StdNand::PageProgramGang(const uint8_t* data, uint32_t words) {
  if (m_DataWidth == 8) {
    if (m_DevParms_p->cmd_flags & dev_flag::kCmdMaskPageData8) {
      IrqGuard masked;
      m_nand_api_p->DataWriteBuff8(data, words);
    } else {
      m_nand_api_p->DataWriteBuff8(data, words);
    }
  } else {
    m_nand_api_p->DataWriteBuff16(data, words);
  }
}

void StdNand::PageProgramSet(uint8_t* const* data, uint32_t words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  for (uint32_t i = 0; i < words; ++i) {
    for (uint32_t d = 0; d < 4; ++d) {
      // A DUT without data of its own gets all ones, which programs nothing.
      uint16_t value = 0xFFFF;
      if (data[d]) value = m_DataWidth == 8 ? data[d][i] : LoadBE16(data[d] + 2 * i);
      bus::Write16(api.m_DutDataReg[d], value);
    }
    const uint16_t select = bus::Read16(api.m_DataSelReg);
    bus::Write16(api.m_DataSelReg, 0xFFFF);
    bus::Write16(api.m_GangSktPort, 0);
    bus::Write16(api.m_DataSelReg, select);
    for (uint32_t d = 0; d < 4; ++d) bus::Write16(api.m_DutDataReg[d], 0);
  }
}

int StdNand::PageProgramDut(int dut, uint32_t block, const uint32_t* phys, int page, const uint8_t* data,
                            uint32_t words) {
  CeSet(PIN_HIGH);
  DutAloneGuard alone(*this, dut);
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  int result = 0;
  const uint32_t p = static_cast<uint32_t>(page);
  if (BlkAddSet(nand_cmd::kProgram, false, block, phys, p, m_DevParms_p->prog_timeout, false)) {
    result = 2;
  } else if (m_FlashProgAPI_p->SysEvtChk()) {
    result = 1;
  } else {
    PageProgramGang(data, words);
    Command(nand_cmd::kProgramConfirm);
    Spin(10);
    BusyWait(static_cast<int>(m_DevParms_p->prog_timeout), PROGRAM, DeviceAddrCompute(block, p), false);
  }
  alone.Restore();
  CeSet(PIN_HIGH);
  CeSet(PIN_LOW);
  return result;
}
