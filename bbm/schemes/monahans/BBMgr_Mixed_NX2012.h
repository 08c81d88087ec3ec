// Scheme 287, "BBM Mixed NX2012": the Monahans pool settings and checks, no relocation. Blocks
// 1, 2 and 3 each get a copy of the 80-byte boot header in page 0, the image's pages of
// those blocks moved down one page behind it; a copy whose block is bad on a socket is not
// written there, and a socket whose three boot blocks are all bad is reported. Every other
// block is programmed in place; the chip's last R blocks stay out of the selection.
#pragma once

#include "schemes/monahans/ReservedPool.h"

class BBMgr_Mixed_NX2012 : public ReservedPoolScheme {
 public:
  BBMgr_Mixed_NX2012(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  using ReservedPoolScheme::BlockNumTranslate;
  // The DUT's map: the block itself, all ones for a bad block among 0 to 3.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_Mixed_NX2012() override;

  uint8_t m_bUpdateECC;
  uint8_t m_bECCByteSwap;
  uint8_t m_bForceFF;
  uint32_t* m_BootHeader_p[3];
  uint8_t* m_BootPage_p[3];
  uint32_t* m_dwBlockMap[4];
  uint32_t m_dwBootHeaderVersion;  // 0 (also when the setting is missing): build the headers
  uint32_t m_dwBootHeaderWords;
  uint32_t m_dwBootHeaderLen;
  uint32_t m_dwBootFlag;
  uint32_t m_dwBootAddr;

 protected:
  // The boot check, the map and, with version 0, the boot pages of one socket.
  void TableBuild(uint32_t dut) override;
  // A socket the pool cannot hold keeps every block in place.
  void NoTable(uint32_t dut) override;

 private:
  void MapIdentity(uint32_t dut);
  bool m_boot_refused = false;
};
