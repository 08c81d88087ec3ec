// Scheme 156, "Mixed style Multiple Partition": up to 16 partitions ("QMP Partition 1
// Start" ... numbered from 1, all optional), each with its own bad-block style:
//   0  none: image block on the same device block; a bad block gets no data there;
//   1  skip: bad blocks skipped forward from the partition's Start;
//   2  table, skip: the partition's last Length blocks hold the table, placed downward
//      from the partition's End past bad blocks;
//   3  table, no skip: the table in the partition's first blocks, a bad one left out.
// The table is a flash bad-block table of 528-byte sectors (512 data bytes, 16 spare):
// two bits a block (00 bad, 11 good), "Bbt0" (on the last device block) or "1tbB" at
// spare bytes 2-5 of sector 0, version 1 at spare byte 0 of sector 1 and the RS10ECC
// check bytes of each sector at its spare bytes 6-15. At power-up the engine may read it
// back in place of the factory marks.
//
// Beyond the layout:
//  - an image block of a partition is found by its image start, so that the blocks the
//    no-padding rule moves below the partition's Start are still programmed;
//  - the table block goes first only while block 0 lies in a partition (the exchange
//    would otherwise hand a block no partition holds);
//  - the table reader checks the signature in sector 0 of each page, where the writer
//    puts it;
//  - the blank-check answer follows the scheme's own partitions, not the first object's;
//  - an image page the host hands short for the exchanged block raises ERR_ADDRESS.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "TablePages.h"
#include "ecc/ReedSolomon.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
 public:
  static constexpr uint32_t kPartitions = 16;
  static constexpr uint32_t kNoPartition = kPartitions;  // FindPartition: none holds it
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  static constexpr uint32_t kSectorBytes = 528;
  static constexpr uint32_t kSectorData = 512;
  static constexpr uint32_t kSignatureAt = 514;  // spare bytes 2-5 of sector 0
  static constexpr uint32_t kCheckAt = 518;      // spare bytes 6-15 of each sector
  static constexpr uint32_t kBlocksPerSector = 4 * kSectorData;

  enum STYLE_E : uint32_t {
    STYLE_NONE = 0,
    STYLE_SKIP = 1,
    STYLE_MAP_SKIP = 2,
    STYLE_MAP_NONE = 3,
  };

  explicit BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Buffers, the settings, the selection (a commit per block), the table's page counts.
  bool Initialize() override;
  // By the block's partition and style; ERR_ADDRESS outside every partition.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page; no data for a DUT whose block is bad in a style 0 or 3 partition; the
  // table pages per DUT in a style 2 or 3 partition.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then each partition's bad blocks against its maxBB.
  bool BadBlocksReadNotify() override;
  // Some used partition leaves bad blocks in place (style 0 or 3).
  bool BBMDisturbBlankCheck() override;
  // 2 (table) while some used partition has a table style.
  int BB_QueryStyle() override;
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_BBTablepages); }
  int BB_GetBadBlockInfo(uint8_t* table) override;
  ~BBMgr_MixedStyleMPF() override;
  // The skip counted down from end: per DUT, the block less the listed blocks between it
  // and end, until the count stops growing. ERR_ADDRESS for an active DUT whose result
  // falls below block 0; an inactive one gets all ones.
  virtual void Skip_Rev(uint32_t block, uint32_t phys[4], uint32_t end);

  // Start set and a Length neither 0 nor all ones.
  bool IsPartitionUsed(uint32_t n) const;
  // The used partition that holds the image block, kNoPartition for none.
  uint32_t FindPartition(uint32_t block) const;
  // The device block of an image block of partition n, before any skip.
  uint32_t DeviceBlock(uint32_t n, uint32_t block) const { return block - m_part_image_start[n] + m_part_start[n]; }
  // The first used partition of a table style; kNoPartition for none.
  uint32_t TablePartition() const;
  // DUT d's table page for device block e, page, in place over the image page in buf.
  void TablePageBuild(uint32_t dut, uint32_t e, uint32_t page, uint8_t* buf);

  uint32_t m_part_image_start[kPartitions] = {};
  uint32_t m_part_start[kPartitions] = {};
  uint32_t m_part_end[kPartitions] = {};
  uint32_t m_part_length[kPartitions] = {};
  uint32_t m_part_style[kPartitions] = {};
  uint32_t m_part_maxBB[kPartitions] = {};
  bool m_part_no_padding[kPartitions] = {};
  DutHostArrays<uint8_t> m_page_buf;  // one full page each
  uint32_t m_BBTablepages = 0;
  uint32_t m_BBTablepagesPerBlock = 0;
  int m_pages_found[kDuts] = {-1, -1, -1, -1};
  uint8_t* m_BadBlockInfo_p = nullptr;  // host memory, m_dev_blocks bytes
  RS10ECC m_rs;
  int32_t m_bbmark_location = 0;
  uint16_t m_bbmarkmask = 0xFF00;
  uint32_t m_table_block = kUnset;
  uint8_t* m_read_buf = nullptr;  // host memory, one full page
  uint8_t* m_word_buf = nullptr;  // host memory, a read-back page's words

 private:
  void PartitionsRead();
  void PartitionsPost();
  void Select();
  // The engine programs or verifies after programming: the table block goes first.
  bool Exchanging() const;
  uint32_t Exchanged(uint32_t block) const;
  // Sectors of 528 bytes a page holds, and whether sector s of table page page has
  // entries on this device.
  uint32_t Sectors() const { return m_page_sz_bytes / kSectorBytes; }
  bool SectorHasEntries(uint32_t s, uint32_t page) const;
};
