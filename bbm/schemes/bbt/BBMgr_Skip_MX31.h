// Scheme 134, "Skip_MX31": an i.MX31 image laid out by Skip from block 0, its boot
// descriptor (the first eight pages of the image's block n - 4) patched per chip into the
// chip's top four good blocks, and the blocks between left unprogrammed as the reserve of
// the bad-block budget. Pages are 2048 + 64 bytes, four 528-byte sectors with the NFC's
// Hamming codes.
#pragma once

#include "ImxWKTSkip.h"

class BBMgr_Skip_MX31 : public BBMgr_ImxWKTSkip {
 public:
  static constexpr uint32_t kAreaBytes = 16896;  // eight 2112-byte pages
  static constexpr uint32_t kCopyPages = 8;
  static constexpr uint32_t kCodedSectors = 12;  // the copy's first three pages

  // "Bad Block Marker Offset" 1 moves the marks to 48, on a 2048-word main area only.
  BBMgr_Skip_MX31(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The maps, the selection (the body and the top four selected, the reserve between them
  // not), the descriptor source and its entries. A page of other than 2112 bytes is refused.
  bool Initialize() override;
  // Pages 0-7 of the top four blocks are DUT copies; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgr_Skip_MX31() override;

 protected:
  // The codes of the first twelve sectors: the 24-bit code of the sector's data at sector
  // bytes 518-520, the 10-bit code of bytes 512-514 at 521-522.
  void CopyFinish(uint8_t* copy) override;
};
