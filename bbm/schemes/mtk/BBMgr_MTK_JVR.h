// Scheme 178, "MTK JVR/TQ7/RM3 Style": an image of code partitions (boot loader, FOTA area,
// code images) and a file-system area in FDM 4 regions or FDM 5.0 region maps, laid out
// per socket around that socket's bad blocks. Every control page that names physical
// blocks is rebuilt per socket; the spare areas get the family's codes.
//
// Feature modes (low two bits of "Feature set"): 3 a list page in partition 1, 2 the FOTA
// pages in partition 1, 1 the FOTA pages in partition 2 with an ex-header and the
// file-system partitions named by attribute bit 2. "FMD Version" 0x500 is FDM 5.0.
#pragma once

#include <cstdint>

#include "MtkFdm.h"

class BBMgr_MTK_JVR : public BBMgr_MtkFdm {
 public:
  static constexpr uint32_t kFdm5 = 0x500;
  // Partition attribute bits.
  enum : uint32_t {
    ATTR_ENFB = 0x01,       // "ENFB" list tag and the partition's own block list
    ATTR_RESB = 0x02,       // "RESB" list tag
    ATTR_FS_FIRST = 0x04,   // mode 1: the first file-system partition
    ATTR_LIST_COPY = 0x08,  // the partition's block also goes to list record 0
    ATTR_U_IMAGE = 0x10,
    ATTR_LIST_PAGE1 = 0x20,  // mode 1: the block list starts on page 1
  };

  // One replacement of an FDM 5.0 data block (10 bytes).
  struct ReMapRecord {
    uint8_t region;      // counted over all regions of the DUT
    uint8_t unused0;     // 0xFF
    uint16_t index;      // data index inside the region
    uint8_t group;
    uint8_t unused1;     // 0xFF
    uint16_t upper;      // reserve index / GroupNum + 1
    uint16_t lower;      // reserve index / GroupNum
  };
  // One FDM 5.0 region as the pages need it.
  struct LogicalRemapBlk {
    uint32_t log_blk_num;         // logical block of the region's mapping block
    uint32_t mapping_table_size;  // bytes
  };

  BBMgr_MTK_JVR(BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MTK_JVR() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;

  uint32_t m_dwPartitionStartBlock[kPartitions] = {};
  uint32_t m_dwPartitionSize[kPartitions] = {};
  uint32_t m_dwPartitionAttribute[kPartitions] = {};
  uint32_t m_dwPartitionMaxblocks[kPartitions] = {};
  uint32_t m_ecc_version = 0;
  uint32_t m_fmd_version = 0;
  uint32_t m_Feature = 0;
  uint32_t m_num_code_partitions = 0;
  uint32_t m_num_fs_partitions = 0;
  uint32_t m_map_table_offset = 0;
  uint32_t* m_dwBlockIndexMap[4] = {};  // FDM 5.0: block-table index per logical block
  uint8_t* m_pattern_data = nullptr;     // FDM 4: the image's pattern page
  uint8_t* m_ex_header_buf[4] = {};      // mode 1: each socket's patched ex-header
  uint32_t m_FS_Start_L = 0;
  uint32_t m_FS_Start_P = 0;
  uint32_t m_fs_phys_blocks = 0;
  uint16_t m_region_num = 0;
  uint32_t m_logical_blk_num = 0;
  uint32_t m_header_blk = 0;
  uint8_t m_fs_present = 0;
  uint16_t m_ex_header0 = 0;
  uint16_t m_ex_header1 = 0;
  uint32_t m_ex_addr = 0;
  ReMapRecord* m_dwReMapIndex[4] = {};          // FDM 5.0: m_blk_bad_max records per DUT
  LogicalRemapBlk* m_logical_remap_blk = nullptr;  // FDM 5.0: one per region
  uint32_t m_partition_count = 0;               // "Max Partitions"

 protected:
  uint32_t FeatureMode() const { return m_Feature & 3; }
  bool Fdm5() const { return m_fmd_version == kFdm5; }
  bool PageSwap() const override { return m_bus_width == 16; }
  bool SecondLayout() const override { return m_ecc_version == 2; }
  bool PatternValueStored() const override { return !Fdm5(); }
  MtkPartitionView ListView(uint32_t dut) const override { return View(dut, false); }
  const char* ListTag(uint32_t i) const override;
  bool ListCopy(uint32_t i) const override { return Attr(i) & ATTR_LIST_COPY; }
  // Mode 1 with a U-image as the last code partition: its first and last blocks.
  void SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const override;
  uint32_t Start(uint32_t i) const { return i < kPartitions ? m_dwPartitionStartBlock[i] : kUnset; }
  uint32_t Size(uint32_t i) const { return i < kPartitions ? m_dwPartitionSize[i] : 0; }
  uint32_t Attr(uint32_t i) const { return i < kPartitions ? m_dwPartitionAttribute[i] : 0; }
  MtkPartitionView View(uint32_t dut, bool block_map) const;

  // Scheme 185's points of difference.
  virtual void CodeImagesCheck();
  virtual void ListPlanGet(ListPlan& plan) const;
  virtual void PartitionPlaced(uint32_t dut, uint32_t partition) { (void)dut, (void)partition; }
  virtual bool ExHeadersAtPowerUp() const { return true; }
  // The socket's patched ex-header.
  virtual const uint8_t* ExHeaderFor(uint32_t dut) { return m_ex_header_buf[dut]; }

  // The 128 image bytes of the ex-header (a page end crossed into the next page's main area).
  void GetExtBlkData(uint8_t* buffer);
  void MakeExHeaderPage(uint8_t* buffer, uint32_t dut);
  // A word of the image's block table at main-area byte offset.
  uint32_t GetBlkDataInFile(uint32_t main_offset);
  // Main-area bytes from main-area offset on, pairs exchanged on a 16-bit bus.
  void MainRead(uint32_t main_offset, uint8_t* buffer, uint32_t bytes);
  // A raw little-endian word, pairs exchanged on a 16-bit bus.
  uint32_t RawWord(uint32_t offset);

  bool FMD4MapBlocks();
  bool FMD5MapBlocks();
  bool FMD5MapCode(uint32_t dut, const uint32_t* table, uint32_t entries);
  bool FMD5MapFS(uint32_t dut);
  void MakeFSData();
  // Each FDM 5.0 region in disk order: disk index, header block, the twelve header words.
  template <class Visit>
  void Fdm5Regions(Visit visit);

  // The code-area page cases; true when the four pages were built.
  bool CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image);
  bool FsPageBuild(uint32_t block, uint32_t page, const uint8_t* image);
  void MakeMappingTablePage(uint8_t* page, uint32_t dut, uint32_t page_index, uint32_t region);
  bool ExHeaderPageBuild(uint32_t page, const uint8_t* image);
};
