// Scheme 157, "MTK NAND FDM 4.5": scheme 99 with a max-blocks budget per partition, the
// FOTA header, space and list pages in partition 1 (unless bit 0 of "Feature set" asks
// for scheme 99's list page), the "RESB" tag and the second spare layout ("Version" 2).
#pragma once

#include "BBMgr_MTK.h"

class BBMgr_MTK_FDM45 : public BBMgr_MTK {
 public:
  BBMgr_MTK_FDM45(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  uint32_t m_dwPartitionMaxblocks[kPartitions] = {};
  uint32_t m_ecc_version = 0;
  uint32_t m_Feature = 0;

 protected:
  bool SecondLayout() const override { return m_ecc_version == 2; }
  const char* ListTag(uint32_t i) const override;
  void PartitionSettingsRead(uint32_t i) override;
  void EditionSettingsRead() override;
  uint32_t FsBlocksGet(uint32_t fs_partition) const override { return m_dwPartitionMaxblocks[fs_partition]; }
  const uint32_t* PartitionBudgets() const override { return m_dwPartitionMaxblocks; }
  void MapCodeArea(uint32_t dut) override;
  bool CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image) override;
};
