// Scheme 28, "Samsung GBBM2_UPCB": the GBBM2 layout of scheme 33 with both unlocked-area
// control blocks written on 2048-byte pages (each header naming the other, the image's
// own sectors 2 and 3 kept), the locked-area control block's image page taken from the
// block "LPCB location in image file" names, the spare rule of 512-byte sectors on both
// bus widths, and Read covering the control blocks.
#pragma once

#include "GbbmFamily.h"

class BBMgr_GBBM2_UPCB : public BBMgr_GbbmFamily {
 public:
  BBMgr_GBBM2_UPCB(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // As scheme 33, with "LPCB location in image file" before the checks; no block is
  // selected.
  bool Initialize() override;
  uint32_t NumBlocksReadGet() override { return m_ImageAreaBlks + ControlBlocks(); }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The locked-area control block of a Read goes where the image keeps it.
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override;
  ~BBMgr_GBBM2_UPCB() override;

  // The image's own page of image block B: from the window when it lies there, else read
  // from the host into a page of the scheme. ERR_ADDRESS outside the image.
  virtual void PageDataGetExtra(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info);

  static constexpr const char* kLocationName = "LPCB location in image file";
  static constexpr const char* kOsStart = "OS: Start block";
  static constexpr const char* kOsBlocks = "OS: Number of blocks";
  // 0: the logical block after the second UPCB; 1: the device image's last block.
  uint32_t m_LPCB_Location = 0;

 private:
  uint8_t* m_extra_page_p = nullptr;
};
