// Scheme 99, "MTK File Trans format": sixteen partitions from required settings, the
// code partitions on each socket's good blocks from block 0, a file-system area of FDM 4
// regions, and the boot header, list and block-list pages rebuilt per socket. The base of
// scheme 157, which adds budgets and the FOTA pages.
#pragma once

#include <cstdint>

#include "MtkFdm.h"

class BBMgr_MTK : public BBMgr_MtkFdm {
 public:
  BBMgr_MTK(BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MTK() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;

  uint32_t m_dwPartitionStartBlock[kPartitions] = {};
  uint32_t m_dwPartitionSize[kPartitions] = {};
  uint32_t m_dwPartitionCodeFlag[kPartitions] = {};
  uint32_t m_dwPartitionMFlag[kPartitions] = {};  // scheme 157: the MRFlag settings
  uint32_t m_Codepart_num = 0;
  uint32_t m_FS_Start = 0;
  uint32_t m_region_num = 0;
  uint32_t m_logical_blk_num = 0;
  uint8_t m_fs_present = 0;

 protected:
  // The edition: the flag settings' last word and the module raises name.
  BBMgr_MTK(const char* flag_name, const char* module, BB_SCHEME_CTOR_PARAMS);

  MtkPartitionView ListView(uint32_t dut) const override {
    return {m_dwBlockMap[dut], m_dev_blocks, m_dwPartitionStartBlock, m_dwPartitionSize, PartitionBudgets(), kPartitions};
  }
  const char* ListTag(uint32_t i) const override { return i < kPartitions && m_dwPartitionMFlag[i] == 1 ? "ENFB" : nullptr; }

  // Scheme 157's points of difference.
  virtual void PartitionSettingsRead(uint32_t i);
  virtual void EditionSettingsRead() {}
  // File-system blocks of the image, from the file-system partition's settings.
  virtual uint32_t FsBlocksGet(uint32_t fs_partition) const { return m_dwPartitionMFlag[fs_partition]; }
  virtual const uint32_t* PartitionBudgets() const { return nullptr; }
  virtual void MapCodeArea(uint32_t dut) { SkipPlace(dut, 0, m_FS_Start, 0); }
  virtual bool CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image);
  // The first code partition that carries its own block list (kPartitions: none).
  uint32_t BlockListPartition(uint32_t flag) const;
  void SettingRead(const char* what, uint32_t i, uint32_t* value);
  void ListPagesBuild(const uint8_t* image, const ListPlan& plan);

  bool MapBlocks();

  const char* m_flag_name;
};
