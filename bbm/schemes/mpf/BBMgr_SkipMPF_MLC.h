// Scheme 153, "Multiple Parition Skip for MLC": scheme 190's layout, and a page that is
// nothing but erased bytes (main and spare area) is left unprogrammed, since an MLC page
// must not be programmed twice and an erased one needs no programming.
#pragma once

#include "ErasedPageSkip.h"
#include "QmpFamily.h"

class BBMgr_SkipMPF_MLC : public BBMgr_QmpFamily {
 public:
  // Takes the erased reference page from the kernel heap (ERR_RUNTIME "No Enough
  // Memory!" when refused).
  explicit BBMgr_SkipMPF_MLC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The family's page; in a program operation none for an erased page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  ErasedPageSkip m_erased_page;
};
