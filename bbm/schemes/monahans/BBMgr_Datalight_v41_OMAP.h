// Scheme 212, "FlashFX Pro 4.1 with OMAP": the map layout of scheme 76 with a zero at spare
// byte 3 of each map page (in its little-endian form), and the chips' on-chip ECC on for
// the first logical blocks and off from "OMAP ECC Block Cnt" on.
#pragma once

#include "schemes/monahans/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override { return BBMgrDatalight_v3::BadBlocksReadNotify(); }
  int QueryExpOnChipECCState(int logical_block) override {
    return static_cast<int32_t>(m_omap_ecc_blocks) > logical_block ? 0 : 0x0F;
  }
  ~BBMgrDatalight_v41_OMAP() override;

  uint16_t m_ecc_pos;          // "ECC store from"; only reported
  uint32_t m_omap_ecc_blocks;  // logical blocks below it: on-chip ECC state 0
};
