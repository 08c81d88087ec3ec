// Scheme 54, "1000 Logical Block Skip 2.0": the zone skip layout with 1000 logical
// blocks in every zone.
#pragma once

#include "SkipZone.h"

class BBMgr_2_1000_LogBlock_Skip : public BBMgr_ZoneSkip {
 public:
  BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_2_1000_LogBlock_Skip() override;
};
