// Scheme 169, "ZOR No Map Config style": the boot-area remap, failing a DUT with more bad
// blocks inside the boot area than the setting allows.
#pragma once

#include "ZorNoMap.h"

class BBMgrZOR_No_Map_Config : public ZorNoMap {
 public:
  BBMgrZOR_No_Map_Config(BB_SCHEME_CTOR_PARAMS) : ZorNoMap(BB_SCHEME_CTOR_ARGS), m_dwAllowableBadBlocks(m_dwReservedBlocks) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, then the optional "# of Allowable Bad Blocks in Boot Area".
  bool Initialize() override;

  uint32_t m_dwAllowableBadBlocks;

 protected:
  bool TooManyBad(uint32_t dut, char* text, uint32_t size) override;
};
