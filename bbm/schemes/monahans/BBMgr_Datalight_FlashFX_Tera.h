// Scheme 263, "Datalight FlashFX Tera": the header layout of DatalightBMPv5.h with a
// reserved area of D x 20 / 1024 blocks, the header on logical I - 1 received by the upper
// header block, and the header pages' spare area carrying a fixed tag and the software
// code of every 512-byte sector from "ECC store from".
#pragma once

#include "schemes/monahans/DatalightBMPv5.h"

class BBMgr_Datalight_FlashFX_Tera : public DatalightV5Scheme {
 public:
  BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  uint32_t m_ECCStoreFrom_Byte;

 protected:
  void OwnSettingsRead() override;
};
