// Blocks a scheme wants in the chips before the rest of the image: fetched from the
// host one at a time, programmed and verified through the processor-driven block loops
// and taken out of the host's selection, so that the regular Program passes them by
// until the next power-up selects them again.
#include <cstring>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "StdNandSpan.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kImageSizeInfo = 0x12;
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
constexpr uint32_t kFlagSlack = 5;

}  // namespace

uint64_t StdNand::ImageSizeBytes() {
  const char* text = m_FlashProgAPI_p->InfoStringGet(kImageSizeInfo);
  // A size that is no number would read as 0 and put every block beyond the image.
  uint64_t size = 0;
  bool digits = text && *text;
  for (const char* p = text; digits && *p; ++p) {
    const uint32_t digit = static_cast<uint32_t>(*p - '0');
    if (digit > 9 || size > (UINT64_MAX - digit) / 10)
      digits = false;
    else
      size = size * 10 + digit;
  }
  if (!digits) ENGINE_RAISE(ERR_CONFIG, "Image size \"%s\" is not a decimal number", text ? text : "");
  return size;
}

void StdNand::SectorExtent(uint32_t block, uint64_t& start, uint64_t& size) {
  // The device's sector table counts only when it holds every sector; otherwise a
  // sector is a block of whole pages.
  if (m_DevSectors_p || !m_DevSectorGroups_p) {
    if (m_DevSectors_p && m_SectEntries >= m_DevParms_p->num_sectors && block < m_SectEntries) {
      start = m_DevSectors_p[block].first;
      size = uint64_t{m_DevSectors_p[block].last} - m_DevSectors_p[block].first + 1;
    } else {
      size = uint64_t{m_PagesPerBlock} * m_PageWords;
      start = block * size;
    }
    return;
  }
  start = size = 0;
  uint64_t index = 0;
  for (const DEVSECTORGROUPS* g = m_DevSectorGroups_p; g->sector_count && g->sector_words; ++g) {
    if (block < index + g->sector_count) {
      start = g->start + (block - index) * g->sector_words;
      size = g->sector_words;
      return;
    }
    index += g->sector_count;
  }
}

void StdNand::PreProgFlagsFit(uint32_t count) {
  // The count is asked again for every entry and may have grown since Initialize sized
  // the flags; the flags already set are kept.
  if (count > UINT32_MAX - kFlagSlack) ENGINE_RAISE(ERR_RUNTIME, "No Enough Memory!");
  const uint32_t bytes = count + kFlagSlack;
  if (bytes <= m_PreProgFlagCount) return;
  uint8_t* grown = static_cast<uint8_t*>(m_FlashProgAPI_p->MemAlloc(bytes));
  if (!grown) ENGINE_RAISE(ERR_RUNTIME, "No Enough Memory!");
  std::memset(grown, 0, bytes);
  if (m_PreProgFlags) {
    std::memcpy(grown, m_PreProgFlags, m_PreProgFlagCount);
    m_FlashProgAPI_p->MemFree(m_PreProgFlags);
  }
  m_PreProgFlags = grown;
  m_PreProgFlagCount = bytes;
}

int StdNand::PreProgVeriBlocks() {
  if (m_bb_mgr_p->GetNumBlocksPreProg() == 0) return 0;
  FlashProgAPI* host = m_FlashProgAPI_p;
  dbgprintf("STDNAND::PreProgVeriBlocks()\n");
  SwitchToDie(0, nullptr);
  const uint32_t blockBytes = m_PageBytes * m_PagesPerBlock;
  const uint32_t busBytes = m_DataWidth / 8;
  const uint64_t imageSize = ImageSizeBytes();
  int result = 0;
  {
    HostBuffer buffer(host, blockBytes, __LINE__, kStdNandSource);
    ImagePageInfo window = EngineWindow(buffer.data(), blockBytes);
    for (uint32_t i = 0; result == 0; ++i) {
      const uint32_t count = m_bb_mgr_p->GetNumBlocksPreProg();
      if (i >= count) break;
      PreProgFlagsFit(count);
      uint32_t phys[4] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
      const uint32_t b = m_bb_mgr_p->GetPreProgBlock(i, phys);
      for (uint32_t d = 0; d < 4; ++d)
        if (phys[d] >= m_DevBlocks)
          ENGINE_RAISE(ERR_CONFIG, "Pre-programmed block %u of DUT%u is not on the device", phys[d], d + 1);
      Post("PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", static_cast<int>(b),
           static_cast<unsigned>(imageSize));

      uint64_t start = 0, size = 0;
      SectorExtent(b, start, size);
      const bool beyondImage = (start + size) * busBytes > imageSize;
      if (beyondImage) {
        std::memset(buffer.data(), 0xFF, blockBytes);
      } else {
        if (!host->SectorSelectGet(1, b)) continue;
        const uint64_t offset = start * busBytes;
        uint8_t* dest = buffer.data();
        if (offset > UINT32_MAX || host->ImageBufGet(static_cast<uint32_t>(offset), &dest, blockBytes) < blockBytes)
          ENGINE_RAISE(ERR_CONFIG, "ImageBufGet Failed");
      }
      if (host->SysEvtChk()) {
        result = ALG_STOPPED;
        break;
      }
      const uint64_t dataOffset = uint64_t{b} * blockBytes;
      window.first_sector = b;
      window.data_offset = static_cast<uint32_t>(dataOffset);
      window.data_offset_hi = static_cast<uint32_t>(dataOffset >> 32);
      uint32_t dieRel[4], dieIdx[4];
      BlockNumTranslate(kNoBlock, phys, dieRel, dieIdx);
      SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
      for (uint32_t die = 0; die < Dies() && result == 0; ++die) {
        if (!CheckDieExist(die, dieIdx) || !SwitchToDie(die, dieIdx)) continue;
        // The block's last page is still being programmed when the loop returns: its
        // status comes before the verify reads the block.
        if (ProgramBlock_Std(window, b, dieRel) || ProgStatusCheck())
          result = ALG_PROGRAM_FAIL;
        else if (VerifyBlock_Std(window, b, dieRel))
          result = ALG_VERIFY_FAIL;
      }
      // Out of the selection only once written, so that a failed block is written again
      // by the next Program's retry; applied now, so that this Program passes it by.
      if (result == 0 && !beyondImage) {
        host->SectorSelectSet(1, b, 0);
        host->SectorSelectCommit();
        m_PreProgFlags[i] = 1;
      }
    }
  }
  if (result) return result;
  if (const int status = ProgStatusCheck()) return status;
  SwitchToDie(0, nullptr);
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  CeSet(PIN_LOW);
  return 0;
}
