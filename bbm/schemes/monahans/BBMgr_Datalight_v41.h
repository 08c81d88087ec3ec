// Scheme 210, "Datalight FlashFX Pro 4.1": the map layout of scheme 76, the map pages'
// spare area carrying a block-status byte and two copies of the header code (DclEcc of
// each 512-byte piece, as many pieces as the distance between the copies holds).
#pragma once

#include "schemes/monahans/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override { return BBMgrDatalight_v3::BadBlocksReadNotify(); }
  ~BBMgrDatalight_v41() override;

  uint16_t m_ecc1_pos;
  uint16_t m_ecc2_pos;
  uint16_t m_status_pos;
  uint8_t m_hw_ecc;      // the header code is the hardware's: status byte 3, no code
  uint8_t m_header_ecc;  // 0: the map pages' spare area stays all FF

 private:
  void SpareFill(uint8_t* page);
};
