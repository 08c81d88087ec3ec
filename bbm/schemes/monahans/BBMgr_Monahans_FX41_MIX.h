// Scheme 236, "Monahans_FX41_MIX": a 2048-byte-page chip split between two complete
// schemes it builds through the registry: the first M blocks laid out by "Monahans BBM"
// (its pool the last Rm blocks of the chip, its table in block 0), the blocks between laid
// out by "Datalight FlashFX Pro 4.1", which sees them as a chip of its own numbered from 0.
// Page 0 of the FlashFX map blocks carries a stamp at the start of its spare area.
#pragma once

#include "BadBlockMgr.h"
#include "ImagePageInfo.h"

class BBMgr_Monahans_FX41_MIX : public BadBlockMgr {
 public:
  BBMgr_Monahans_FX41_MIX(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The registered scheme of that id, built from params (in the object buffer), its name
  // posted; refused: ERR_RUNTIME.
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGetRead(block, page, data, info);
  }
  int ReportBadBlock(uint16_t dut_mask, uint32_t block) override;
  void NewDevicesNotify() override;
  bool BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int logical_block) override {
    return static_cast<uint32_t>(logical_block) < m_dwMonBlocks ? 0 : 0x0F;
  }
  ~BBMgr_Monahans_FX41_MIX() override;

  BadBlockMgr* m_MonahansBBM_p;
  BadBlockMgr* m_FX41BBM_p;
  uint32_t m_dwMonBlocks;     // M, at the front of the chip
  uint32_t m_dwMonRsvBlocks;  // Rm, the Monahans pool at the chip's end

 private:
  // Logical blocks of the FlashFX sub-scheme: its user blocks and its two map blocks.
  uint32_t FxBlocks() { return m_FX41BBM_p ? m_FX41BBM_p->NumBlocksProgGet() : 0; }
};
