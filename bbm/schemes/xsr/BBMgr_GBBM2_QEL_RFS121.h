// Scheme 77, "Samsung GBBM2.2 For QEL File": the XSR layout with six control blocks per
// DUT (two erased RBA blocks, the unlocked-area control block and its erased partner,
// the locked-area control block in the last good block and its erased partner below),
// a partition table of the counted partitions and the 4-byte XSR code in the spare of
// 2048-byte control pages.
#pragma once

#include "XsrFamily.h"

class BBMgr_GBBM2_QEL_RFS121 : public BBMgr_XsrFamily {
 public:
  BBMgr_GBBM2_QEL_RFS121(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_GBBM2_QEL_RFS121() override;

  // The XSR code of the sector's 512 bytes.
  static void GetECC(const uint8_t* sector, uint8_t* code);
};
