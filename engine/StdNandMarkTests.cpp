// The bad-block mark tests: which table a page is tested with, the test of image data
// about to be programmed, and the scheme's own ways of finding bad blocks at a scan (a
// page check or an on-flash table).
#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "StdNand.h"
#include "StdNandInternal.h"
#include "StdNandSpan.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint16_t kEndCode = 15;
constexpr uint32_t kSmallPageWords = 1024;

bool IsTestCode(uint16_t code) { return code >= 1 && code <= 6; }

// Whether a code's test holds for one spare unit, seen as a bus word (on an 8-bit bus
// the byte with D15-D8 high, as the chips drive it).
bool CodeHolds(uint16_t code, uint16_t word) {
  const uint8_t first = static_cast<uint8_t>(word >> 8), second = static_cast<uint8_t>(word);
  switch (code) {
    case 1: return word == 0xFFFF;
    case 2: return word != 0xFFFF;
    case 3: return second == 0xFF;
    case 4: return second != 0xFF;
    case 5: return first == 0xFF;
    case 6: return first != 0xFF;
    default: return false;
  }
}

// The traces of a failed page read of a scan style: the address, the busy wait after
// 0x30, the address with its wait.
constexpr const char* kTableReadFailed[] = {
    "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
    "BusyWait(m_read_timeout, READ, addr) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n",
};
constexpr const char* kPageCheckReadFailed[] = {
    "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
    "BusyWait(m_read_timeout, READ, addr) != 0\n",
    "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n",
};

}  // namespace

// ---- which table ----

const uint16_t* StdNand::DefaultMarkTable() {
  // The table's one test stands at the mark word, wherever the device, a setting or the
  // scheme put it, so that a scan entering at the spare start and the image check test
  // the same word.
  uint16_t* table = default_BBmark_16bitsmallpage;
  uint32_t end = 0;
  while (end < kDefaultBBmarkEntries - 1 && table[end] != kEndCode) ++end;
  uint32_t at = 0;
  while (at < end && !IsTestCode(table[at])) ++at;
  const uint32_t want = m_BadBlkmarkOffset;
  if (at == end || at == want) return table;
  if (want >= kDefaultBBmarkEntries - 1)
    ENGINE_RAISE(ERR_CONFIG, "Bad block mark offset %u beyond the default bad block mark table", want);
  const uint16_t code = table[at];
  table[at] = 0;
  if (want >= end) {
    std::memset(table, 0, sizeof default_BBmark_16bitsmallpage);
    table[kDefaultBBmarkEntries - 1] = kEndCode;
  }
  table[want] = code;
  return table;
}

const uint16_t* StdNand::MarkTestTable(uint32_t words) {
  // A scheme that could not build its table has none: the engine's own test applies.
  if (m_bb_mgr_p->HasSpecialBBmark()) {
    const uint16_t* table = m_bb_mgr_p->GetSpecialBBmark();
    if (table) return table;
  }
  if (SixteenBit() && words < kSmallPageWords) return DefaultMarkTable();
  return nullptr;
}

// ---- image data ----

bool StdNand::MarkUnitsMarked(const uint8_t* spare, uint32_t units, const uint16_t* table, uint32_t& entry) const {
  // The walk ends at the page's last spare unit: entries past it have no data to test.
  bool markTested = false;
  uint32_t i = 0;
  for (; table[i] != kEndCode && i < units; ++i) {
    const uint16_t code = table[i];
    if (!IsTestCode(code)) continue;
    const uint16_t word = SixteenBit() ? LoadBE16(spare + 2 * i) : static_cast<uint16_t>(0xFF00 | spare[i]);
    const bool testsClean = code & 1;
    if (!testsClean) markTested = true;
    if (CodeHolds(code, word)) {
      entry = i;
      return !testsClean;
    }
  }
  entry = i;
  return !markTested;
}

bool StdNand::MarkWordMarked(const uint8_t* spare, uint32_t units, uint32_t& bytePos) const {
  const uint32_t offset = m_BadBlkmarkOffset;
  bytePos = 0;
  if (offset >= units) return false;
  if (!SixteenBit()) return spare[offset] != 0xFF;
  if (!m_bUse8BitBadBlockMarking) {
    const uint16_t keep = static_cast<uint16_t>(~m_BBMarkCompMask);
    return (LoadBE16(spare + 2 * offset) & keep) != keep;
  }
  bytePos = 2 * offset + (m_ByteOrderOption ? 1 : 0);
  return spare[bytePos] != 0xFF;
}

void StdNand::CheckImageBadBlkmark(uint32_t words, uint8_t* const* data, DATA_MODE_E mode, uint32_t block,
                                   uint32_t page, const uint16_t* table) {
  if (m_ProgComplete || words <= m_MainWords) return;
  const uint32_t units = words - m_MainWords;
  const uint32_t spareStart = m_MainWords * (m_DataWidth / 8);
  const uint32_t buffers = mode == BadBlockMgr::DATA_MODE_SET ? 4 : 1;
  char text[160];
  for (uint32_t d = 0; d < buffers; ++d) {
    if (!data[d]) continue;
    const uint8_t* spare = data[d] + spareStart;
    if (table) {
      uint32_t entry = 0;
      if (!MarkUnitsMarked(spare, units, table, entry)) continue;
      if (mode == BadBlockMgr::DATA_MODE_SET)
        std::snprintf(text, sizeof text,
                      "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != NULL i =  %d\n",
                      static_cast<int>(block), static_cast<int>(page), static_cast<int>(d), static_cast<int>(entry));
      else
        std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  %d\n",
                      static_cast<int>(block), static_cast<int>(page), static_cast<int>(entry));
      m_FlashProgAPI_p->EvtLogPost(text);
      ENGINE_RAISE(ERR_RUNTIME, "%s", text);
    }
    uint32_t bytePos = 0;
    if (!MarkWordMarked(spare, units, bytePos)) continue;
    std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d\n", static_cast<int>(block),
                  static_cast<int>(page));
    m_FlashProgAPI_p->EvtLogPost(text);
    Post("m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %d, m_BadBlkmarkOffset = %d\n",
         m_DataWidth, m_bUse8BitBadBlockMarking ? 1 : 0, static_cast<int>(bytePos),
         static_cast<int>(m_BadBlkmarkOffset));
    ENGINE_RAISE(ERR_RUNTIME, "%s", text);
  }
}

void StdNand::ImageMarkCheck(uint32_t words, uint8_t* const* data, DATA_MODE_E mode, uint32_t block, uint32_t page) {
  if (!m_CheckBBMarkInData || m_ProgComplete) return;
  const int marks = GetBBMarkPages(static_cast<int>(block));
  bool markPage = false;
  for (int j = 0; j < marks && !markPage; ++j)
    markPage = GetRealBBMarkPage(static_cast<int>(block), j) == static_cast<int>(page);
  if (markPage) CheckImageBadBlkmark(words, data, mode, block, page, MarkTestTable(words));
}

// ---- the scheme's styles at a scan ----

bool StdNand::TableStyle() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint32_t bytes = m_PageWords * 2;
  HostBlock b0(host, bytes), b1(host, bytes), b2(host, bytes), b3(host, bytes);
  uint16_t* pages[4] = {b0.As<uint16_t>(), b1.As<uint16_t>(), b2.As<uint16_t>(), b3.As<uint16_t>()};
  for (uint16_t* p : pages)
    if (!p) ENGINE_RAISE(ERR_RUNTIME, "No enough memory allocated\n");

  const uint64_t limit = uint64_t{m_PagesPerBlock} * m_DevBlocks;
  for (uint32_t i = 0; i < limit && static_cast<int64_t>(i) < m_bb_mgr_p->BB_TableGetNumPages(); ++i) {
    int block = 0, page = 0;
    m_bb_mgr_p->BB_TableQueryPage(static_cast<int>(i), block, page);
    if (block < 0 || static_cast<uint32_t>(block) >= m_DevBlocks || page < 0 ||
        static_cast<uint32_t>(page) >= m_PagesPerBlock) {
      dbgprintf("BBMARK_TABLE page %d of block %d is not on the device\n", page, block);
      break;
    }
    const uint32_t b = static_cast<uint32_t>(block), p = static_cast<uint32_t>(page);
    uint32_t dieRel[4], dieIdx[4];
    BlockNumTranslate(b, nullptr, dieRel, dieIdx);
    SwitchToDie(dieIdx[0], nullptr);
    if (!m_SafetyIDCheckOff && !SafetyIdCheck(b)) return false;
    if (const int failed = AddressPageForCheck(b, dieRel, p)) {
      dbgprintf("%s", kTableReadFailed[failed - 1]);
      break;
    }
    for (uint32_t k = 0; k < m_PageWords; ++k) {
      m_nand_api_p->SetDataPins(0xFFFF, true);
      GangRead();
      for (uint32_t d = 0; d < 4; ++d) pages[d][k] = bus::Read16(m_ReadBackReg[d]);
    }
    if (m_bb_mgr_p->BB_TableAnalyzeResult(static_cast<int>(i), pages) == 0) break;
  }
  return true;
}

bool StdNand::PageCheckStyle() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint32_t bytes = m_PageWords * 2;
  HostBlock dataBlock(host, bytes);
  if (!dataBlock.As<uint16_t>()) ENGINE_RAISE(ERR_RUNTIME, "NO enough memory for pcompdata\n");
  HostBlock maskBlock(host, bytes);
  if (!maskBlock.As<uint16_t>()) ENGINE_RAISE(ERR_RUNTIME, "NO enough memory for pcompmask\n");
  HostBlock resultBlock(host, bytes);
  if (!resultBlock.As<uint16_t>()) ENGINE_RAISE(ERR_RUNTIME, "NO enough memory for pcompresult\n");
  uint16_t* data = dataBlock.As<uint16_t>();
  uint16_t* masks = maskBlock.As<uint16_t>();
  uint16_t* results = resultBlock.As<uint16_t>();

  for (uint32_t die = 0; die < Dies(); ++die) {
    SwitchToDie(die, nullptr);
    const NandDieInfo& info = m_die_info_p[die];
    for (uint32_t b = info.first_block; b <= info.last_block && b < m_DevBlocks; ++b) {
      if (!m_SafetyIDCheckOff && !SafetyIdCheck(b)) return false;
      uint32_t dieRel[4];
      BlockNumTranslate(b, nullptr, dieRel, nullptr);
      const int block = static_cast<int>(b);
      for (int j = 0; static_cast<uint32_t>(j) < m_PagesPerBlock && j < m_bb_mgr_p->BB_MarkGetNumPages(block); ++j) {
        int page = 0;
        m_bb_mgr_p->BB_MarkQueryPage(j, block, page, data, masks);
        if (page < 0 || static_cast<uint32_t>(page) >= m_PagesPerBlock) {
          dbgprintf("BBMARK_PAGECHECK page %d of block %d is not in the block\n", page, block);
          return true;
        }
        if (const int failed = AddressPageForCheck(b, dieRel, static_cast<uint32_t>(page))) {
          dbgprintf("%s", kPageCheckReadFailed[failed - 1]);
          return true;
        }
        for (uint32_t k = 0; k < m_PageWords; ++k) {
          CompareSet(data[k], masks[k]);
          m_nand_api_p->SetDataPins(0xFFFF, true);
          results[k] = GangRead();
        }
        // The low byte names the DUTs found bad, the high byte those the style failed for.
        const int verdict = m_bb_mgr_p->BB_MarkAnalyzePageResult(j, block, results);
        if ((static_cast<uint32_t>(verdict) >> 8) & LM_Phapi::ActiveDUTMaskGet() & 0xF) return true;
      }
    }
  }
  return true;
}

bool StdNand::SchemeMarkStyles(uint8_t* table, bool& runDefault) {
  runDefault = true;
  if (!m_BBDetection) return true;
  CeSet(PIN_LOW);
  if (m_BBMarkStyle == 2 && !TableStyle()) return false;
  if (m_BBMarkStyle == 1 && !PageCheckStyle()) return false;
  if (m_BBMarkStyle == 0) return true;

  const uint32_t active = LM_Phapi::ActiveDUTMaskGet() & 0xF;
  if (!active) {
    dbgprintf("No active sockets left!\n");
    return false;
  }
  if (m_bb_mgr_p->BB_GetBadBlockInfo(table)) {
    dbgprintf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
    runDefault = false;
    return true;
  }
  if (m_BBDetection == 1) {
    Post("BB mark style As error met\n");
    MisCompare(BB_SCAN, static_cast<uint8_t>(active), 0, 0);
    return false;
  }
  Post("Use BBMARK_DEFAULT BB mark style As error met\n");
  return !ResetDevice();
}
