// Scheme 234, "MPF MECC": up to 16 QMP partitions, each skipping its bad blocks. With
// "BBT Enabled" 0 the last used partition is the table area: the device's last logical
// block goes on its top good block, and page 0 of the last two logical blocks carries each
// chip's table ("Bbt0", mirror "1tbB") in the sector form over two sectors, with a 4-byte
// Hamming code after each. At the scan, a table that an earlier run left in the chip's last
// four blocks replaces the factory marks.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_MPF_MECC : public BBMgr_MpfTableFamily {
 public:
  // Map byte k at k, or k + 16 from k = 512 on; ComputeECC_V1 of 0-511 at 519-522 and of
  // 528-1039 at 1047-1050; a 16-bit bus exchanges the page before the codes.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 2, LinBBT::CODE_MECC, 2, LinBBT::SWAP_PAGE};

  explicit BBMgr_MPF_MECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  void SettingsRead() override;
};
