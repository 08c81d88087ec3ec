// The factory bad-block scan: every socket's marks at once, one table byte per block
// (bit d = bad on DUT d), and the small table operations the other operations use.
#include <cstdio>
#include <cstring>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

// The pages of a block that carry marks are fixed by the first device that asks: a count
// and up to four pages, in the candidate order page 0, page 1, the second-to-last page,
// the last page.
constexpr uint32_t kMarkPageCandidates = 4;
constexpr uint32_t kMarkPageBits[kMarkPageCandidates] = {0x40, 0x2000, 0x20, 0x10};

int g_markPageCount = -1;
int g_markPageCache[kMarkPageCandidates] = {-1, -1, -1, -1};
bool g_markPageTaken[kMarkPageCandidates] = {};

constexpr uint16_t kDefaultBBmarkInitial[kDefaultBBmarkEntries] = {2, 0, 0, 0, 0, 0, 15};

}  // namespace

uint16_t default_BBmark_16bitsmallpage[kDefaultBBmarkEntries] = {2, 0, 0, 0, 0, 0, 15};

void StdNandTestReset() {
  bDisable_ZK = false;
  std::memcpy(default_BBmark_16bitsmallpage, kDefaultBBmarkInitial, sizeof default_BBmark_16bitsmallpage);
  g_markPageCount = -1;
  for (uint32_t i = 0; i < kMarkPageCandidates; ++i) {
    g_markPageCache[i] = -1;
    g_markPageTaken[i] = false;
  }
}

// ---- mark pages ----

int StdNand::GetBBMarkPages(int block) {
  (void)block;
  const uint32_t flags = m_DevParms_p->chip_flags & dev_flag::kChipMarkPages;
  if (!flags) return 2;
  if (g_markPageCount < 0) {
    g_markPageCount = 0;
    for (uint32_t bit : kMarkPageBits)
      if (flags & bit) ++g_markPageCount;
  }
  return g_markPageCount;
}

int StdNand::GetRealBBMarkPage(int block, int index) {
  (void)block;
  const uint32_t flags = m_DevParms_p->chip_flags & dev_flag::kChipMarkPages;
  if (!flags) return index;
  if (index < 0 || index >= static_cast<int>(kMarkPageCandidates)) {
    dbgprintf("GetRealBBMarkPage non right condition met!\n");
    return index;
  }
  if (g_markPageCache[index] >= 0) return g_markPageCache[index];
  const int last = static_cast<int>(m_PagesPerBlock) - 1;
  const int pages[kMarkPageCandidates] = {0, 1, last - 1, last};
  for (uint32_t c = static_cast<uint32_t>(index); c < kMarkPageCandidates; ++c) {
    if ((flags & kMarkPageBits[c]) && !g_markPageTaken[c]) {
      g_markPageTaken[c] = true;
      g_markPageCache[index] = pages[c];
      break;
    }
  }
  return g_markPageCache[index];
}

// ---- table operations ----

bool StdNand::IsBlockBad(uint32_t dut, uint32_t block) {
  if (block >= m_DevBlocks) ExcErrorMsg(ERR_ASSERT, __LINE__, kStdNandSource, "assert failed: nBlockNum<m_DevBlocks");
  return (m_PrimaryBadBlockInfo_p[block] >> dut) & 1;
}

void StdNand::AddNewBadBlocksToTable(uint8_t* table) {
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || m_NewBadCnt[d] <= 0 || !m_NewBadList[d]) continue;
    for (int i = 0; i < m_NewBadCnt[d]; ++i) {
      const uint32_t block = m_NewBadList[d][i];
      // The scheme's list indexes the table: a block past the device is its error.
      if (block >= m_DevBlocks)
        ExcErrorMsg(ERR_ASSERT, __LINE__, kStdNandSource, "assert failed: nBlockNum<m_DevBlocks");
      table[block] |= static_cast<uint8_t>(1u << d);
    }
  }
}

// ---- the scan ----

bool StdNand::SafetyIdCheck(uint32_t block) {
  const uint16_t maker = m_DevParms_p->maker_id;
  CeSet(PIN_LOW);
  ExtraReadIdIfAsked(maker);
  ReadIdCommand();
  CompareSet(maker, m_DefBBMarkCompMask);
  uint16_t expected = maker;
  uint16_t read = GangRead();
  if (read == 0) {
    expected = m_DevParms_p->device_id;
    bus::Write16(m_CompareDataRegAddr, expected);
    read = GangRead();
  }
  if (read == 0) return true;
  char head[96];
  std::snprintf(head, sizeof head, "StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ",
                static_cast<int>(block));
  PostFailedSockets(head, read);
  return MisCompare(ID_CHECK, static_cast<uint8_t>(read & 0xFF), 0, expected);
}

bool StdNand::ReadMarkPage(const uint32_t dieRel[4], uint32_t page, uint32_t address) {
  const bool twoCycle = TwoCycleRead();
  // A mark table is walked from the spare area's first unit.
  uint32_t column = MarkTestTable(m_MainWords) ? 0 : m_BadBlkmarkOffset;
  if (twoCycle) column += m_MainWords;

  if (m_DevParms_p->timing_flags & dev_flag::kTimingResetBeforeMarkRead) {
    CeSet(PIN_HIGH);
    CeSet(PIN_LOW);
    Command(nand_cmd::kReset);
    if (BusyWait(static_cast<int>(m_reset_timeout), READ, 0, true)) return false;
  }
  uint32_t rows[4];
  for (uint32_t d = 0; d < 4; ++d) rows[d] = dieRel[d] * m_PagesPerBlock + page;
  if (twoCycle) {
    CommandAddressed(nand_cmd::kRead, column, rows, false);
    Command(nand_cmd::kReadConfirm);
  } else {
    CommandAddressed(nand_cmd::kReadSpare, column, rows, false);
  }
  if (BusyWait(static_cast<int>(m_read_timeout), READ, address, true)) return false;
  Spin(10);
  if (twoCycle) {
    Command(nand_cmd::kRead);
    if (m_DevParms_p->cmd_flags & dev_flag::kCmdMaskPageData8) Command(nand_cmd::kReadConfirm);
  } else {
    Command(nand_cmd::kReadSpare);
  }
  return true;
}

uint32_t StdNand::MarkPageBadMask(uint32_t block, uint32_t page) {
  const bool zeroIsBad = (m_DevParms_p->chip_flags & dev_flag::kChipZeroMarkIsBad) != 0;
  uint16_t mask = m_BBMarkCompMask;
  if (SixteenBit() && m_bUse8BitBadBlockMarking) mask = m_ByteOrderOption ? 0xFF00 : 0x00FF;
  CompareSet(zeroIsBad ? 0x0000 : 0xFFFF, mask);
  m_nand_api_p->SetDataPins(0xFFFF, true);

  const uint16_t* marks = MarkTestTable(m_MainWords);
  uint32_t bad = marks ? SpecialBBmarkCompare(marks) : GangRead();
  if (zeroIsBad) bad = LM_Phapi::ActiveDUTMaskGet() & ~bad & 0xF;
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);

  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bad & (1u << d))) continue;
    uint16_t value = bus::Read16(m_ReadBackReg[d]);
    if (!SixteenBit()) value &= 0xFF;
    if (value)
      dbgprintf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n", value,
                static_cast<int>(block), static_cast<int>(page), static_cast<int>(d + 1));
  }
  return bad;
}

void StdNand::FillMarkPagesWithZeros(uint32_t block, uint32_t badMask) {
  if (!badMask) return;
  // The zero page is the host's for the span of one block.
  HostBuffer zeros(m_FlashProgAPI_p, m_PageBytes, __LINE__, kStdNandSource);
  std::memset(zeros.data(), 0, m_PageBytes);
  const uint32_t phys[4] = {block, block, block, block};
  const int pages = GetBBMarkPages(static_cast<int>(block));
  for (int d = 0; d < 4; ++d) {
    if (!(badMask & (1u << d))) continue;
    for (int j = 0; j < pages; ++j) {
      const int page = GetRealBBMarkPage(static_cast<int>(block), j);
      if (page >= 0) PageProgramDut(d, block, phys, page, zeros.data(), m_PageWords);
    }
  }
}

bool StdNand::DefaultScan(uint8_t* table) {
  CeSet(PIN_LOW);
  const bool statusAgain = (m_DevParms_p->chip_flags & dev_flag::kChipStatusAgain) != 0;
  bool marksBefore = false;
  for (uint32_t die = 0; die < Dies(); ++die) {
    const NandDieInfo& info = m_die_info_p[die];
    if (info.last_block < info.first_block) continue;
    SwitchToDie(die, nullptr);
    for (uint32_t block = info.first_block; block <= info.last_block && block < m_DevBlocks; ++block) {
      const bool skipId = m_SafetyIDCheckOff || (statusAgain && marksBefore);
      if (!skipId && !SafetyIdCheck(block)) return false;
      uint32_t dieRel[4];
      BlockNumTranslate(block, nullptr, dieRel, nullptr);

      uint32_t blockBad = 0;
      const int pages = GetBBMarkPages(static_cast<int>(block));
      for (int j = 0; j < pages; ++j) {
        const int page = GetRealBBMarkPage(static_cast<int>(block), j);
        if (page < 0) continue;
        const uint32_t p = static_cast<uint32_t>(page);
        if (!ReadMarkPage(dieRel, p, DeviceAddrCompute(block, p))) {
          table[block] = static_cast<uint8_t>(blockBad);
          return false;
        }
        blockBad |= MarkPageBadMask(block, p);
      }
      if (m_Fill00InitialBB) FillMarkPagesWithZeros(block, blockBad);
      table[block] = static_cast<uint8_t>(blockBad);
      marksBefore = blockBad != 0;
    }
    SetDutsState(0xFF);
  }
  return true;
}

bool StdNand::BadBlockMemUpdate(uint8_t* table) {
  FlashProgAPI* host = m_FlashProgAPI_p;
  m_ByteOrderOption = host->OptionGet(8) ? 1 : 0;
  host->BBScanDoneSet(false);
  Spin(5000);
  bool failed = ResetDevice();
  if (!failed) {
    SetChipECC(0);
    m_bb_mgr_p->BB_InitialHandleBBMark();
    bool runDefault = true;
    failed = !SchemeMarkStyles(table, runDefault) || (runDefault && !DefaultScan(table)) || ResetDevice();
  }
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  host->BBScanDoneSet(true);
  return failed;
}
