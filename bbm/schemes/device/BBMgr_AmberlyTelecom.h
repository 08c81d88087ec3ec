// Scheme 218, "AMBERLY": the reserved-area remap sized from the chip: 20 reserved blocks per
// full 1024 blocks below the last two, which hold the map and its duplicate. The map page
// holds little-endian 16-bit numbers and the complemented 3-byte Hamming code of its first
// 512 bytes.
#pragma once

#include "RbaMapLayout.h"

class BBMgrAMBERLY : public RbaMapLayout {
 public:
  static constexpr uint16_t kSignature = 0x817E;

  struct BadBlkInfo {
    uint16_t dwSignature = 0;
    uint16_t dwBadBlkCnt = 0;  // held byte-swapped: little-endian in memory
    uint8_t* pairs = nullptr;  // only while the map page is built
  };

  BBMgrAMBERLY(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Every block; the host's selection keeps the reserved area out.
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  // Page 0 of the two map blocks per DUT; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  // The code of page bytes 0-511 into bytes 6-8 of the 64-byte spare block.
  void SetSpareAreaValues(const uint8_t* page, uint8_t* spare);
  static void Calculate_ECC(const uint8_t* data, uint8_t* code);
  static uint16_t SwapEndian(uint16_t v) { return static_cast<uint16_t>(v << 8 | v >> 8); }
  static uint32_t SwapEndian1(uint32_t v) {
    return v << 24 | (v & 0xFF00u) << 8 | (v >> 8 & 0xFF00u) | v >> 24;
  }

  BadBlkInfo m_stBadBlkInfo[4];

 protected:
  bool AreasSet() override;
  uint8_t MapPageFill() const override { return 0xFF; }
  void SelectionSet() override;
  void MapBlocks(uint32_t dut) override;
  void BMPBufferGenerate(uint32_t dut) override;
};
