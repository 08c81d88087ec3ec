// Scheme 252, "Generic MPF NFC IMX25 BBT": up to 16 QMP partitions, each skipping its bad
// blocks, the last used one a table area whose last four logical blocks take the chip's
// last good blocks counted from the device end. Page 0 of the last two carries the chip's
// table pair in the Reed-Solomon sector form over one or two sectors; their other pages
// are erased. At the scan a table left in the chip's last four blocks replaces the factory
// marks.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_GMPF_NFC_IMX25_BBT : public BBMgr_MpfTableFamily {
 public:
  // Map byte k at k, or k + 16 from k = 512 on; sector 1 coded only when the map reaches it.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 2, LinBBT::CODE_NFC_RS_PRESET,
                                             LinBBTFormat::kMapSectors, LinBBT::SWAP_PAGE};

  explicit BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Page 0 of a table block: each active DUT's table; its other pages: erased.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool IspartUsed(uint32_t n) const { return IsPartitionUsed(n); }
};
