// Scheme 146, "OVR File System for SDKT4C": the skip layout for a file system that keeps
// its MBBS block in block 0 and its IFBS block in block 1 of every chip, so a bad block 0
// or 1 is reported at power-up; a fixed mark table tests spare units 0, 1 and 5.
#pragma once

#include "SkipMarkTable.h"

class BBMgr_OVR_SDKT4C : public BBMgr_SkipMarkTable {
 public:
  BBMgr_OVR_SDKT4C(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, the two page buffers (a refused one raises ERR_RUNTIME), then the table
  // when there is none: a refused table leaves the scheme without one.
  bool Initialize() override;
  // The base's checks; when the host went on, a line and a report per bad block 0 or 1.
  bool BadBlocksReadNotify() override;
  // Frees the page buffers; the table goes back with the base.
  ~BBMgr_OVR_SDKT4C() override;

  uint8_t* m_page_fe;  // one page of 0xFE
  uint8_t* m_page_ff;  // one page of 0xFF
};
