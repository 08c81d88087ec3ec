// Scheme 21, "1000 Logical Block Skip": the zone skip layout with 1001 logical blocks in
// zone 0 (0-1000) and 1000 in every other; at power-up a DUT with more than 22 bad
// blocks in one zone is reported.
#pragma once

#include "SkipZone.h"

class BBMgr_1000_Logical_Block_Skip : public BBMgr_ZoneSkip {
 public:
  // Reads "Bad Block Marker Offset": 1 moves the engine's marks to offset 53.
  BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's checks, then the first zone of each DUT with more than 22 bad blocks.
  bool BadBlocksReadNotify() override;
  ~BBMgr_1000_Logical_Block_Skip() override;
};
