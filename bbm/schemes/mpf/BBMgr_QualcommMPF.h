// Scheme 26, "Qualcomm Multiple Partition style": the image in up to 16 partitions of
// the QMP model (QmpPartitions.h), read from "QMP Partition 1 Start" .. "QMP Partition
// 16 Length", with one map per DUT built at each power-up and the mark table of the
// rule (SpecialBBmarkRule.h) from the three mark settings.
//
// Beyond the model: a data block that has no physical block inside its partition on a
// DUT (more bad blocks there than reserve) gets no data on that DUT, and the blank check
// passes that DUT by too, instead of landing on the next partition's blocks.
#pragma once

#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"
#include "SpecialBBmarkRule.h"

class BBMgr_QualcommMPF : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  using BBMgr_Qualcomm::BlockNumTranslate;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Partitions read and checked, blocks outside their data withdrawn (one commit per
  // partition), the maps, the page size, the mark table once.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // The whole device: the selection decides what is programmed.
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the maps unless the host stopped; the base's answer.
  bool BadBlocksReadNotify() override;
  // Only while a table exists: without one the engine keeps its own test.
  bool HasSpecialBBmark() override { return m_special_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  // While some DUT lacks a block for a data block.
  bool BBMDisturbBlankCheck() override { return m_parts.DataShort(); }
  ~BBMgr_QualcommMPF() override;

  void MapBlocks();
  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }

  QmpPartitions m_parts;
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t* m_block_map[kDuts] = {};              // host memory, m_dev_blocks entries each

 private:
  // The rule's inputs for this geometry, with the three mark settings (0 when missing).
  SpecialBBmarkRule MarkRule();
};
