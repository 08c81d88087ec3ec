// Bad-block information written into the chips at the first Program after a power-up:
// the scheme's new bad blocks, zero-filled factory bad blocks and the spare marks one
// skip scheme expects; and the mark-table test of an addressed page.
#include <cstring>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "StdNandSpan.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

constexpr const char* kFillWithZero = "Fill bad block with zero";
constexpr const char* kFlagType = "Bad Block Flag Type";
constexpr const char* kSpecialFlag = "Special BB flag";
constexpr uint32_t kMarkEveryPageScheme = 88;
constexpr uint32_t kLargePageWords = 0x800;
// Byte 5 of each 16-byte quarter of the spare area behind 2048 main bytes.
constexpr uint32_t kQuarterMarkBytes[] = {0x805, 0x815, 0x825, 0x835};
constexpr uint8_t kCmdErase = 0x60;
constexpr uint8_t kCmdEraseConfirm = 0xD0;

// Compare mask of a mark-table code: the whole word, its low byte or its high byte.
uint16_t CodeMask(uint16_t code) {
  if (code == 3 || code == 4) return 0xFF00;
  if (code == 5 || code == 6) return 0x00FF;
  return 0;
}

bool IsTestCode(uint16_t code) { return code >= 1 && code <= 6; }

}  // namespace

// ---- the first Program's tasks ----

template <class Body>
void StdNand::ForEachFactoryBadBlock(Body body) {
  for (uint32_t die = 0; die < Dies(); ++die) {
    SwitchToDie(die, nullptr);
    const NandDieInfo& info = m_die_info_p[die];
    for (uint32_t b = info.first_block; b <= info.last_block && b < m_DevBlocks; ++b) {
      if (!m_PrimaryBadBlockInfo_p[b]) continue;
      uint32_t dieRel[4];
      BlockNumTranslate(b, nullptr, dieRel, nullptr);
      body(b, dieRel);
    }
  }
}

void StdNand::FirstProgramMarks() {
  if ((m_PendingFirstOps & 1) && m_MarkBadResult == 0) WriteNewBadBlocks();
}

int StdNand::FirstProgramTasks() {
  if (!(m_PendingFirstOps & 1)) return 0;
  FlashProgAPI* host = m_FlashProgAPI_p;
  uint32_t fill = 0;
  host->SFValueGet(kFillWithZero, &fill);
  if (m_bb_mgr_p->FillBadBlocksWithZeros()) fill = 1;
  if (fill == 1) FillBadBlock();
  uint32_t type = 0;
  if (host->SFValueGet(stdnand_setting::kHandlingType, &type) && type == kMarkEveryPageScheme) MarkBadBlock();
  return PreProgVeriBlocks();
}

void StdNand::WriteNewBadBlocks() {
  const uint32_t active = LM_Phapi::ActiveDUTMaskGet() & 0xF;
  // The scheme's answer decides what is written where: it is checked whole before the
  // first page goes out.
  if (m_MarkBadParam < 0 || static_cast<uint32_t>(m_MarkBadParam) > m_PagesPerBlock)
    ENGINE_RAISE(ERR_CONFIG, "Bad block marking asks for %d pages of a %u-page block", m_MarkBadParam,
                 m_PagesPerBlock);
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || !m_NewBadList[d]) continue;
    for (int i = 0; i < m_NewBadCnt[d]; ++i)
      if (m_NewBadList[d][i] >= m_DevBlocks)
        ENGINE_RAISE(ERR_CONFIG, "Bad block %u to be marked on DUT%u is past the device's %u blocks",
                     m_NewBadList[d][i], d + 1, m_DevBlocks);
  }

  dbgprintf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
  if (ResetDevice()) ENGINE_RAISE(ERR_RUNTIME, "Unknown error calling ResetDie");
  const uint32_t progTimeout = m_DevParms_p->prog_timeout;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || !m_NewBadList[d]) continue;
    for (int i = 0; i < m_NewBadCnt[d]; ++i) {
      const uint32_t b = m_NewBadList[d][i];
      // A block the chip itself marks keeps its factory mark.
      if (m_ScanCopy_p && (m_ScanCopy_p[b] >> d) & 1) continue;
      dbgprintf("DUT%d-%d, ", static_cast<int>(d), static_cast<int>(b));
      // The listed blocks are physical: the scheme's translation would move the mark.
      uint32_t dieRel[4], dieIdx[4];
      BlockNumTranslate(b, nullptr, dieRel, dieIdx);
      for (uint32_t die = 0; die < Dies(); ++die) {
        if (!CheckDieExist(die, dieIdx) || !SwitchToDie(die, dieIdx)) continue;
        for (uint32_t p = 0; p < static_cast<uint32_t>(m_MarkBadParam); ++p) {
          CeSet(PIN_HIGH);
          DutAloneGuard alone(*this, static_cast<int>(d));
          CeSet(PIN_LOW);
          // An address or busy failure is reported by the busy wait and ends nothing.
          if (!BlkAddSet(nand_cmd::kProgram, false, b, dieRel, p, progTimeout, false)) {
            PageProgramGang(m_BlankPage_p, m_PageWords);
            Command(nand_cmd::kProgramConfirm);
            Spin(10);
            BusyWait(static_cast<int>(progTimeout), PROGRAM, DeviceAddrCompute(b, p), true);
          }
          CeSet(PIN_HIGH);
          alone.Restore();
          CeSet(PIN_LOW);
        }
      }
    }
  }
  dbgprintf("\n");
  if (ResetDevice()) ENGINE_RAISE(ERR_RUNTIME, "Unknown error calling ResetDie");
}

void StdNand::FillBadBlock() {
  HostBuffer zeros(m_FlashProgAPI_p, m_PageBytes, __LINE__, kStdNandSource);
  std::memset(zeros.data(), 0, m_PageBytes);
  const uint32_t fillPages = m_PagesPerBlock < 2 ? m_PagesPerBlock : 2;
  ForEachFactoryBadBlock([&](uint32_t b, const uint32_t* dieRel) {
    if (m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros()) {
      // Every active socket erases; the fill waits for it as long as an erase may take,
      // since the fill's own address phase allows only a read's time.
      BlkAddSet(kCmdErase, false, b, dieRel, 0, m_read_timeout, true);
      Command(kCmdEraseConfirm);
      Spin(100);
      EraseStatusWait();
    }
    for (uint32_t d = 0; d < 4; ++d) {
      if (!IsBlockBad(d, b)) continue;
      for (uint32_t p = 0; p < fillPages; ++p) {
        PageProgramDut(static_cast<int>(d), b, dieRel, static_cast<int>(p), zeros.data(), m_PageWords);
        CeSet(PIN_HIGH);
        CeSet(PIN_LOW);
      }
    }
  });
}

void StdNand::MarkBadBlock() {
  if (m_MainWords != kLargePageWords) ENGINE_RAISE(ERR_CONFIG, "MarkBadBlock() can only run with large page device!");
  HostBuffer page(m_FlashProgAPI_p, m_PageBytes, __LINE__, kStdNandSource);
  std::memset(page.data(), 0xFF, m_PageBytes);
  for (uint32_t at : kQuarterMarkBytes)
    if (at < m_PageBytes) page.data()[at] = 0x00;
  ForEachFactoryBadBlock([&](uint32_t b, const uint32_t* dieRel) {
    for (uint32_t d = 0; d < 4; ++d) {
      if (!IsBlockBad(d, b)) continue;
      for (uint32_t p = 0; p < m_PagesPerBlock; ++p) {
        PageProgramDut(static_cast<int>(d), b, dieRel, static_cast<int>(p), page.data(), m_PageWords);
        CeSet(PIN_LOW);
      }
    }
  });
  ResetDevice();
  CeSet(PIN_LOW);
}

// ---- mark tables ----

uint16_t StdNand::SpecialBBmarkCompare(const uint16_t* table) {
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint16_t savedMask = bus::Read16(m_CompareMaskRegAddr);
  // With a special flag a DUT's entry counts when its word equals the flag, and only
  // sockets still on can be marked.
  bool special = false;
  uint32_t v = 0;
  if (host->SFValueGet(kFlagType, &v) && v) {
    uint32_t flag = 0;
    if (!host->SFValueGet(kSpecialFlag, &flag)) ENGINE_RAISE(ERR_CONFIG, "Cannot find Special BB mark");
    bus::Write16(m_CompareDataRegAddr, static_cast<uint16_t>(flag));
    special = true;
  }
  const auto read = [&](uint16_t code) -> uint16_t {
    if (IsTestCode(code)) bus::Write16(m_CompareMaskRegAddr, CodeMask(code));
    const uint16_t r = GangRead();
    return special ? static_cast<uint16_t>(~r & 0xF) : r;
  };
  const auto finish = [&](uint16_t result) {
    bus::Write16(m_CompareMaskRegAddr, savedMask);
    bus::Write16(m_CompareDataRegAddr, 0xFFFF);
    return result;
  };

  uint32_t i = 0;
  for (; table[i] != 15 && !IsTestCode(table[i]); ++i) read(table[i]);
  if (table[i] == 15) return finish(0);
  uint16_t result = read(table[i]);
  if ((table[i] & 1) && result == 0) {
    bus::Write16(m_CompareMaskRegAddr, savedMask);
    return 0;
  }
  while (table[i] != 15) {
    const uint16_t code = table[++i];
    const uint16_t entry = read(code);
    if (IsTestCode(code)) {
      if (code & 1)
        result &= entry;
      else
        result |= entry;
    }
    if (special) {
      uint16_t on = 0;
      for (uint32_t d = 0; d < 4; ++d)
        if (host->SocketStateGet(static_cast<uint16_t>(4 - d)) == kSocketStateOn) on |= static_cast<uint16_t>(1u << d);
      result &= on;
    }
    if (IsTestCode(code) && (code & 1) && result == 0) break;
  }
  return finish(result);
}
