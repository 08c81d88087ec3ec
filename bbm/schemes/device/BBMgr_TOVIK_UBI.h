// Scheme 250, "TOVIK UBI Style": the image's first block holds its partition table; each
// partition skips the bad blocks of its own physical range. In a UBI partition an image
// block whose first page is erased, and every block of the range the image does not fill,
// gets a UBI erase-counter header on page 0 (with the four-bit BCH code in its spare area),
// so that the UBI layer finds every block of the partition formatted.
#pragma once

#include <cstdint>

#include "schemes/mpf/BBMgr_Qualcomm.h"

class BBMgr_TOVIKUBI : public BBMgr_Qualcomm {
 public:
  static constexpr uint32_t kMaxPartitions = 15;

  struct PartInfo {
    uint32_t LStart;
    uint32_t LSize;
    uint32_t PStart;
    uint32_t PSize;
  };
  struct BlankInfo {
    uint32_t start;
    uint32_t end;  // exclusive
  };

  BBMgr_TOVIKUBI(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partition table, the selection of data and blank blocks, the block maps and the
  // erase-counter pages.
  bool Initialize() override;
  // The DUT's block map; all ones for a block unmapped there. ERR_ADDRESS past the image.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_img_blocks; }
  // Erased data blocks and blank blocks of UBI partitions get the erase-counter page on
  // page 0 and nothing on the others; a DUT where the block is unmapped gets nothing.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  ~BBMgr_TOVIKUBI() override;

  void MapBlocks();
  // The four-bit BCH parity of every sector of an erase-counter page.
  void CalculateSpareData(uint8_t* page, uint8_t* spare);
  void CalculateECC(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t, int data_bytes,
                    int parity_bytes);
  // UBI's CRC-32, reflected, without the final inversion.
  static uint32_t crc32(uint32_t crc, const uint8_t* bytes, uint32_t length);
  static uint32_t SwapEndian(uint32_t v) { return v << 24 | (v & 0xFF00u) << 8 | (v >> 8 & 0xFF00u) | v >> 24; }
  static void SwapEndianBuff(uint8_t* buffer, uint32_t bytes);
  static void SwapBuff(uint8_t* buffer, uint32_t bytes);

  uint32_t* m_dwBlockMap[4] = {};
  uint8_t* m_EcPageBuf_p[kMaxPartitions] = {};
  uint8_t* m_BlankPageBuf_p = nullptr;
  PartInfo m_PartInfo[kMaxPartitions] = {};
  BlankInfo m_Blank_info[kMaxPartitions] = {};
  uint32_t m_num_partitions = 0;
  uint32_t m_tot_img_blks = 0;
  uint32_t m_tot_real_img_blks = 0;
  uint8_t IsUBIFS[kMaxPartitions] = {};
  uint32_t blankdatacheck = 0;
  uint32_t currentblocknum = 0;
  uint32_t m_dwHeaderBlks = 1;

 private:
  uint32_t Partitions() const { return m_num_partitions < kMaxPartitions ? m_num_partitions : kMaxPartitions; }
  bool Ubi(uint32_t i) const { return IsUBIFS[i] == 1 && m_PartInfo[i].LSize > 0; }
  uint32_t BlankCount(uint32_t i) const {
    return m_PartInfo[i].PSize > m_PartInfo[i].LSize ? m_PartInfo[i].PSize - m_PartInfo[i].LSize : 0;
  }
  void EcPageBuild(uint32_t i);
  bool Erased(const uint8_t* page) const;
};
