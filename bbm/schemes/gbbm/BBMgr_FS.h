// Scheme 11, "File System style": the device split into a user block area from block 0 and a
// reserved block area of the bad-block budget at its end. Every listed bad block of a chip
// gets the next good reserve block as its replacement, and the chip's list of {bad block,
// replacement} pairs goes into page 0 of block 0 from byte 8 on; logical blocks are the
// physical ones but for the bad blocks, which go to their replacements.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgrFS : public BadBlockMgr {
 public:
  explicit BBMgrFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The reserve, the page buffers, block 0 required good, the geometry and image-size checks.
  bool Initialize() override;
  // A listed bad block: its replacement; else the block (shifted past the reserve from its start).
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Page 0 of block 0: each chip's map over the image page's bytes 8 on; else the image.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGetRead(block, page, data, info);
  }
  // The base's checks, then the replacements and map pages.
  bool BadBlocksReadNotify() override;
  ~BBMgrFS() override;

  // Each DUT's replacements and map page; true when a report was answered stop.
  bool BMPBufferGenerate();

  uint32_t m_usRBAStartNo = 0;
  uint32_t m_usRBABlkAmount = 0;
  uint32_t m_mapPageBytes = 0;
  uint8_t* m_mapPage[kDuts] = {};
  uint8_t* m_mapOut[kDuts] = {};
};
