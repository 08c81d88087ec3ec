// Scheme 208, "FlashFX Pro 3.3 with BCM5892": the layout of scheme 206, its header pages'
// spare area filled as the BCM5892 controller reads it: signature and status byte, the
// software code of every 512-byte sector, and a 2-byte code over the first spare bytes.
#pragma once

#include "schemes/monahans/BBMgr_Datalight_v33.h"

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
 public:
  BBMgrDatalight_v33_BCM5892(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgrDatalight_v33_BCM5892() override;

  uint16_t m_ecc_pos;  // spare byte of the first sector code

 private:
  void SpareFill(uint8_t* page);
};
