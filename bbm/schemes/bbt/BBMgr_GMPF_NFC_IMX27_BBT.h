// Scheme 270, "Generic MPF IMX27 BBT": up to 16 QMP partitions, each skipping its bad
// blocks, ending below the chip's last four blocks; there the device's last two logical
// blocks take the last two good blocks and carry the chip's table pair ("Bbt0", mirror
// "1tbB") in page 0, in the Hamming form of the older i.MX controller; their other pages
// stay unprogrammed. Both are programmed before the image. At the scan a table (or, until
// one is found, a mirror) left in the last four blocks replaces the factory marks.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_GMPF_NFC_IMX27_BBT : public BBMgr_MpfTableFamily {
 public:
  // The map from byte 0, descriptor at D = main words / 4, the 24-bit code of bytes 0-511
  // at D + 6, the 10-bit one of D .. D + 2 at D + 9; a 16-bit bus exchanges the page first.
  static constexpr LinBBTFormat kTableFormat{LinBBT::HAMMING_FORM, 0, LinBBT::CODE_HAMMING, 0, LinBBT::SWAP_PAGE};

  explicit BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Page 0 of a table block: every DUT's table; the block's other pages: nothing.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

 protected:
  void SettingsRead() override;
};
