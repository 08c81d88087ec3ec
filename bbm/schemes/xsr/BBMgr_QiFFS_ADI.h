// Scheme 163, "ADI With QiFFS System": the ADI boot-code area (blocks 0 to 7, the boot
// code with bad-block skipping), the image block for block above it with bad blocks
// replaced per DUT from the top of the chip downward, and a reserved region of N + K
// blocks at the top (N the bad-block budget, K the map blocks of "QiFFS Version") whose
// K lowest good blocks carry the QiFFS map table over as many pages as the region needs,
// each page with its sequence number, its page index and the ADI code in its spare.
#pragma once

#include "BadBlockMgr.h"

class BBMgr_ADI_QiFFS : public BadBlockMgr {
 public:
  static constexpr const char* kVersionName = "QiFFS Version";

  BBMgr_ADI_QiFFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The settings, the buffers (allocated once), the region and its checks; the boot
  // blocks past the boot code left out, the map blocks selected.
  bool Initialize() override;
  // Boot blocks through the DUT's boot map, map block m (logical image area + m) to the
  // DUT's map block m, any other block itself or its replacement.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_ImageAreaBlks + m_MapBlkNum; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The map blocks always with their spare.
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override;
  // The image page below the map blocks; page p of map block m is the DUT's map page p
  // while the table reaches it, the blank page after.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The framework's check, the boot-area check, then the boot maps and the map tables.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_ADI_QiFFS() override;

  // Per DUT the map blocks (the K lowest good blocks of the region) and the region's
  // slots with the replacements; false.
  virtual bool BMPBufferGenerate();
  // Per DUT where each of the eight boot blocks lies.
  void BootLoaderBlockMapGenerate();
  // The spare of a map page: the page's code at bytes 8-10, the fixed spare code after.
  void SetSpareAreaValues(const uint8_t* page, uint8_t* spare);
  // The ADI code of the 512 bytes.
  static void MakeECC(const uint8_t* data, uint8_t* code);

  uint32_t m_ResStartBlk = 0;
  uint32_t m_reserved = 0;
  uint32_t m_ResBlks = 0;
  uint32_t m_ImageAreaBlks = 0;
  uint32_t m_PCBPageBytes = 0;
  uint32_t m_SlotCount = 0;
  uint32_t* m_MapTable_p[4] = {};
  uint8_t* m_BlankPage_p = nullptr;
  uint8_t* m_MapPage_p[4] = {};
  uint32_t* m_BootMap_p[4] = {};
  uint32_t* m_MapBlk_p[4] = {};
  uint32_t m_BootAreaBlks = 0;
  uint32_t m_dwBootLoaderBlks = 0;
  uint32_t m_MapBlkNum = 0;

 private:
  // Map pages per map block: the slots over 120 a page, rounded up.
  uint32_t MapPagesPerBlock() const;
  void MapPageBuild(uint32_t dut, uint32_t copy, uint32_t page);
};
