// Scheme 222, "Orlvane RBA style": block 0 carries a device header (page 0) and the
// relocation list (page 30 of a 512-byte-page chip, byte 1024 of page 63 of a 2048-byte-page
// chip), each page's one covered sector protected by a 32-bit Hamming code and a CRC
// byte. The bad blocks are the ones the list already on the chip names (the engine's
// table style of the factory scan); each takes block E - rank of the reserved area at the
// chip's end, without skipping, and the translation follows the chains that makes.
// The 32-bit header and list values are stored in the order "Orl: Data Swap Mode" names:
// 2 least significant byte first, 1 the high 16-bit half first, each half low byte first
// (b2 b3 b0 b1), anything else most significant byte first.
#pragma once

#include <cstdint>

#include "schemes/monahans/ReservedPool.h"

// The 16 spare bytes of a covered sector: 00, the CRC-16/MCRF4XX's low byte three times,
// then the sector's 32-bit code three times, least significant byte first. Both are taken
// over the sector with every group of four bytes reversed.
void GenerateECCandCRC_512(const uint8_t* sector, uint8_t* spare16);

class BBMgrOrlvaneRBA : public ReservedPoolScheme {
 public:
  BBMgrOrlvaneRBA(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  using ReservedPoolScheme::BlockNumTranslate;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  int BB_QueryStyle() override { return 2; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // Reads the list page of every active socket: each of its first 64 slots whose bytes 2
  // and 3 are not both FF names block byte2 + 256 x byte3 (blocks beyond the chip are
  // not taken).
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  int BB_TableGetNumPages() override { return 1; }
  int BB_GetBadBlockInfo(uint8_t* table) override;
  int ErrorBitsAllowedPerSector(int logical_block) override;
  int TotallyErrorBitsAllowedInBlock(int logical_block) override {
    (void)logical_block;
    return m_iMaxErrBitsPerBlock;
  }
  ~BBMgrOrlvaneRBA() override;
  // Follows the DUT's chain of replacements from the logical block; ERR_ADDRESS for a
  // result at or beyond the chip's end on any socket. The bound is not used.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) override;

  uint32_t m_dwSwapMode;
  uint32_t m_dwManufactoryID;
  uint32_t m_dwDeviceID;
  uint32_t m_dwTableOffset;
  uint32_t m_dwTableOffsetFull;
  int32_t m_iTableState[4];
  uint8_t* m_BadBlockInfo_p;
  uint8_t* m_WorkPage_p[4];
  int32_t m_iMaxErrBitsPerBlock;
  int32_t m_iNoErrBitsStart;
  int32_t m_iNoErrBitsNum;

 private:
  // The list page and the list's offset in it; false for a chip without the header pages.
  bool ListPlace(uint32_t& page, uint32_t& offset) const;
  void Put32(uint8_t* at, uint32_t value) const;
  void TableBuild(uint32_t dut) override;
  // The header without entries.
  void NoTable(uint32_t dut) override;

  uint32_t m_entries[4] = {};  // list entries each socket's table holds
};
