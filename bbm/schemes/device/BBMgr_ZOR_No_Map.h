// Scheme 127, "ZOR No Map style": the boot-area remap, failing a DUT with more bad blocks
// than the reserved pool holds.
#pragma once

#include "ZorNoMap.h"

class BBMgrZOR_No_Map : public ZorNoMap {
 public:
  using ZorNoMap::ZorNoMap;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  bool TooManyBad(uint32_t dut, char* text, uint32_t size) override;
};
