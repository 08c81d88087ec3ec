// Scheme 257, "MPF IECC": the partition layout of "MPF MECC" for chips that compute their
// own ECC, without a table area or tables: every used partition skips its bad blocks, and
// the chips' internal ECC is expected from "Internal ECC Starting Block #" on. The scan
// reads no table back: it falls back to the factory marks.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_MPF_IECC : public BBMgr_MpfTableFamily {
 public:
  explicit BBMgr_MPF_IECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // 15 (all four DUTs) from the start block on, 0 below it.
  int QueryExpOnChipECCState(int logical_block) override;
  // No table to read back and no pre-programmed block: the base's answers.
  int BB_InitialHandleBBMark() override { return BadBlockMgr::BB_InitialHandleBBMark(); }
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override {
    return BadBlockMgr::BB_TableAnalyzeResult(index, pages);
  }
  int BB_TableGetNumPages() override { return BadBlockMgr::BB_TableGetNumPages(); }
  int BB_GetBadBlockInfo(uint8_t* table) override { return BadBlockMgr::BB_GetBadBlockInfo(table); }
  uint32_t GetPreProgBlock(uint32_t index, uint32_t phys[4]) override {
    return BadBlockMgr::GetPreProgBlock(index, phys);
  }

  uint32_t m_ecc_start_block = 0;

 protected:
  void SettingsRead() override;
};
