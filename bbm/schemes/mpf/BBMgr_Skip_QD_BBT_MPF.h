// Scheme 244, "Skip_QD_BBT_MPF": scheme 227's QD bad-block table pair in each chip's
// last two good blocks, with the image laid out in the 16 QMP partitions (in blocks,
// "QMP Partition 1 Start" ... and an Attribute each, all required) instead of one skip
// area: each partition's data skips that socket's bad blocks from its Start. Only the
// partitions' data blocks and the two table blocks are programmed.
//
// Beyond the layout:
//  - the settings are checked as the schemes of any partition order check them
//    (QmpValidateAnyOrder), before anything is withdrawn;
//  - a data block never takes a block past its partition's End, nor one of the DUT's
//    table blocks: it gets no data on that DUT.
#pragma once

#include <cstdint>

#include "BBMgr_Skip_QD_BBT.h"
#include "QmpPartitions.h"

class BBMgr_QD_BBT_MPF : public BBMgr_QD_BBT {
 public:
  explicit BBMgr_QD_BBT_MPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The 64 settings and their checks, the data and the table pair selected (one
  // commit), the maps, the work space.
  bool Initialize() override;
  // The table pages, else the image; no data for a DUT without a block of its own.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks (true: true), the partition walk, the table pair over the last two
  // logical blocks, the tables; false.
  bool BadBlocksReadNotify() override;
  ~BBMgr_QD_BBT_MPF() override;

  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }

  char m_message[100] = {};
  QmpPartitions m_parts;
  uint32_t m_part_attribute[kQmpPartitions] = {};  // read and kept
};
