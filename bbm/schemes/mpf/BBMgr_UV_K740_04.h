// Scheme 182, "Ulvanet K740 0.4": the QMP v2.1 layout (QmpV21.h) with partition 0 on its
// device blocks one for one (a bad block there leaves its image block out, and so does
// the End block), the other partitions skipping from offset blocks below their Start,
// a bad block 7 reported with each of them, and the mark position of a 16-bit bus
// counted in words.
#pragma once

#include "QmpV21.h"

class BBMgr_UV_K740_04 : public BBMgr_QmpV21 {
 public:
  explicit BBMgr_UV_K740_04(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_UV_K740_04() override;
};
