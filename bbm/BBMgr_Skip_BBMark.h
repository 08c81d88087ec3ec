// Scheme 60, "Skip with Specail Bad Block Mark": the skip layout, with a mark table that
// has the engine test spare units 0 and 5 and the target's own mark unit (setting "Bad
// Block Marker Offset") of every image page and of the factory scan.
#pragma once

#include "SkipMarkTable.h"

class BBMgr_Skip_BBMark : public BBMgr_SkipMarkTable {
 public:
  static constexpr uint32_t kTableEntries = 32;  // spare units 0-30, then the terminator

  BBMgr_Skip_BBMark(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, then the table when there is none yet: the required offset (0-30) and
  // the optional "Bad Block Mark Masks" (16-bit bus: 0 the whole word, 1 its second
  // byte, 2 its first; any other value tests nothing). A refused table, an offset
  // outside the table or a bus other than 8 and 16 bits raise ERR_RUNTIME.
  bool Initialize() override;
  ~BBMgr_Skip_BBMark() override;
};
