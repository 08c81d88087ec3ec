// Scheme 220, "Generic MPF NFC BBT ECC": the partition layout and table area of "MPF
// MECC", with the tables in the sector form of the i.MX controller that codes each
// 528-byte sector with its Reed-Solomon code: the map over four sectors, every sector coded.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_GMPF_NFC_IMX35_BBT : public BBMgr_MpfTableFamily {
 public:
  // The empty table's code stands at 519-527 while a 16-bit bus exchanges the page; then
  // the code of each sector's bytes 0-518.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 4, LinBBT::CODE_NFC_RS_PRESET, 4,
                                             LinBBT::SWAP_PAGE};

  explicit BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);


 protected:
  void SettingsRead() override;
};
