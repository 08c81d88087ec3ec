// Scheme 139, "Skip bad blocks MLC3": the skip layout, with pages that are entirely
// erased in the image left unprogrammed.
#pragma once

#include "BBMgr_Skip.h"
#include "ErasedPageSkip.h"

class BBMgr_Skip_MLC3 : public BBMgr_SkipLayout {
 public:
  // Takes the erased reference page from the heap (a refusal raises ERR_RUNTIME).
  BBMgr_Skip_MLC3(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base window; in a program operation an all-0xFF page is handed out as none.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgr_Skip_MLC3() override;

  ErasedPageSkip m_erased;
};
