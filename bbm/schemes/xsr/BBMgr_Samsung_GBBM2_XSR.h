// Scheme 262, "Samsung GBBM2 XSR": the XSR layout with three control blocks per DUT, a
// zero-filled "PARTI" partition table, the locked-area map's header FE FC 00 00, and on
// 2048-byte pages of a 16-bit bus the 16-bit Hamming code of every sector put into its
// spare when the page is handed out.
#pragma once

#include "XsrFamily.h"

class BBMgr_Samsung_GBBM2_XSR : public BBMgr_XsrFamily {
 public:
  BBMgr_Samsung_GBBM2_XSR(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  ~BBMgr_Samsung_GBBM2_XSR() override;

  // The 16-bit-bus code of the sector's 512 bytes.
  static void ECC_GenM(const uint8_t* sector, uint8_t* code);
};
