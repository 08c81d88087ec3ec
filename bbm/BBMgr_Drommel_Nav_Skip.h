// Scheme 150, "Drommel Navigation large blocks": the skip layout, with a mark table that
// has the engine test spare byte 5 of every image page and of the factory scan. 8-bit
// bus only.
#pragma once

#include "SkipMarkTable.h"

class BBMgr_Drommel_Nav_Skip : public BBMgr_SkipMarkTable {
 public:
  BBMgr_Drommel_Nav_Skip(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The table (64 entries) when there is none yet, then the base's. A refused table or a
  // bus other than 8 bits raises ERR_RUNTIME.
  bool Initialize() override;
  ~BBMgr_Drommel_Nav_Skip() override;
};
