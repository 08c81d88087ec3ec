// Scheme 213, "MTK_MTD_MP": up to 32 Linux MTD partitions, each given by its physical
// start and its data size in bytes ("Partition %d Physical Start", "Partition %d Data
// Size", numbered from 0, all optional). The image holds the partitions' data back to
// back; each partition's data is written from its physical start block on, shifted past
// every bad block counted from block 0 of the device.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
 public:
  static constexpr uint32_t kPartitions = 32;
  static constexpr uint32_t kUnused = 0xFFFFFFFFu;

  explicit BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions, and every selected block outside their data withdrawn (one commit).
  bool Initialize() override;
  // The skip from block 0 of the partition's physical block; ERR_ADDRESS outside every
  // partition and past the device end.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_MTK_MTD_MP() override;

  bool IsPartitionUsed(uint32_t n) const { return m_phys_start[n] != kUnused; }
  // The lowest used partition whose data holds the image block; kPartitions for none.
  uint32_t FindPartition(uint32_t block) const;

  uint32_t m_phys_start[kPartitions] = {};   // blocks; kUnused: the setting is missing
  uint32_t m_data_start[kPartitions] = {};   // image block of the partition's first data block
  uint32_t m_data_blocks[kPartitions] = {};  // 0 when the size is missing
};
