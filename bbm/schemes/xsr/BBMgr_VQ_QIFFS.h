// Scheme 214, "MTK_MTD_MP" (QiFFS): the image block for block, every bad block of the
// image area replaced per DUT from the top of the chip downward, and the two lowest good
// blocks of the reserved region (the top N + 2 blocks, N the bad-block budget) carrying
// one QiFFS map page each in page 0, the lower with copy number 1.
#pragma once

#include "BadBlockMgr.h"

class BBMgr_VQ_QIFFS : public BadBlockMgr {
 public:
  BBMgr_VQ_QIFFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The map pages, the budget's check (at most 120, and room for the region), the two
  // logical map blocks selected.
  bool Initialize() override;
  // Each block itself or its replacement; the two logical map blocks to the DUT's map blocks.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; page 0 of a map block is the DUT's map page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base check; then per DUT the map blocks, the replacements and both map pages.
  bool BadBlocksReadNotify() override;
  ~BBMgr_VQ_QIFFS() override;

  uint32_t m_MapLogBlk_1 = 0;
  uint32_t m_MapLogBlk_2 = 0;
  uint32_t m_ResStartBlk = 0;
  uint32_t m_Map_PhyBlk_1[4] = {};
  uint32_t m_Map_PhyBlk_2[4] = {};
  uint8_t* m_MapPage_1_p[4] = {};
  uint8_t* m_MapPage_2_p[4] = {};

 private:
  void MapPagesBuild(uint32_t dut);
};
