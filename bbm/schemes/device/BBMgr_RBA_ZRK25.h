// Scheme 275, "RBAZRK25": a fixed split of the chip, blocks 0-1975 the user area, 1976-1983
// the map area (the map on the first good block from 1976 up, its duplicate on the first
// from 1983 down) and the reserved area from 1984. The map page holds big-endian numbers,
// and every 512-byte sector of a map-block page carries the four-bit BCH code.
#pragma once

#include "RbaMapLayout.h"

class BBMgrRBAZRK25 : public RbaMapLayout {
 public:
  static constexpr uint32_t kSignature = 0x8192A5A7;

  struct BadBlkInfo {
    uint32_t dwSignature = 0;
    uint32_t dwBadBlkCnt = 0;
    uint32_t dwReDirectBlkIdx = 0;
    uint8_t* pairs = nullptr;  // only while the map page is built
  };

  BBMgrRBAZRK25(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's steps, then the fill page.
  bool Initialize() override;
  // The user area and the two map blocks.
  uint32_t NumBlocksProgGet() override { return m_dwUBASize + 2; }
  // Page 0 of the two map blocks per DUT; their other pages the fill page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgrRBAZRK25() override;

  // The spare filling of a page: each sector's parity over it and its slice's first nine bytes.
  void SetSpareAreaValues(uint8_t* page, uint8_t* spare);
  // The four-bit BCH encoder; the lengths are derived and checked against the spare room.
  void nand_calculate_ecc_BRCM_bch(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t, int data_bytes,
                                   int parity_bytes);

  BadBlkInfo m_stBadBlkInfo[4];
  uint8_t* m_FillPageBuf_p = nullptr;

 protected:
  bool AreasSet() override;
  uint8_t MapPageFill() const override { return 0x00; }
  void SelectionSet() override;
  void MapBlocks(uint32_t dut) override;
  void BMPBufferGenerate(uint32_t dut) override;
};
