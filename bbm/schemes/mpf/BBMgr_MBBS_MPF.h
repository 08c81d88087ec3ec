// Scheme 243, "Multi bad block scheme multi partition style": up to 16 partitions
// ("ALG_MBBS: Partition %d Start", "... Length", "... Size", numbered from 0), handled
// in three consecutive groups: the first keeps every block in place and leaves a bad one
// out, the second keeps blocks in place in pairs and leaves out every pair with a bad
// block, the third skips bad blocks from each partition's start. "ALG_MBBS: BBS 0
// partition" and "ALG_MBBS: BBS 1 partition" name the last partition of the first and
// of the second group (defaults 0 and 1).
//
// Beyond the layout:
//  - group settings the layout is not defined for are refused (ERR_RUNTIME "BBS
//    Partition index error."): a value above 15, the second below the first, an unused
//    partition in the first two groups; an odd-sized partition of the second group is
//    refused with ERR_RUNTIME "BBS 2 must be aligned to 2.";
//  - a data block of the third group never takes a block past its partition's end (as
//    the QMP model has it);
//  - a block the first two groups leave out translates to itself (the page data gives
//    that DUT nothing there), so that no block number outside the device reaches a read;
//  - the mark table follows the rule for every main-area size, over the spare bytes;
//  - the third group's shortage lines come before the first two groups'.
#pragma once

#include <cstdint>

#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"
#include "SpecialBBmarkTable.h"
#include "TablePages.h"

class BBMgr_MBBS_MPF : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  explicit BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions and groups and their checks, the blocks outside the data withdrawn,
  // the maps and flags, the mark table once.
  bool Initialize() override;
  // The maps, a block left out by the first two groups in place; ERR_ADDRESS for a block
  // outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  // The base window; no data for a DUT without a block.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the maps unless the host stopped; the base's answer.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_special_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_MBBS_MPF() override;

  void MapBlocks();
  // Blocks in place, a bad one left out; partitions first .. last of DUT dut.
  void MapBlocks_Branch1(uint32_t dut, uint32_t first, uint32_t last);
  // Pairs in place, a pair with a bad block left out.
  void MapBlocks_Branch2(uint32_t dut, uint32_t first, uint32_t last);
  // The skip of every used partition from first on, for all DUTs.
  void MapBlocks_Branch3(uint32_t first);
  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }
  // The block lies in a partition of the first two groups.
  bool InPlaceGroups(uint32_t block) const;

  QmpPartitions m_parts;  // Start, End = Start + Size - 1, Length, Size
  uint32_t m_bbs_last[2] = {0, 1};
  DutHostArrays<uint8_t> m_bad_flags;             // 1: listed bad on that DUT
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t* m_block_map[kDuts] = {};              // host memory, m_dev_blocks entries each

 private:
  void PartitionsRead();
  // Posts the shortage line of partition n and reports the DUT failing.
  void Short(uint32_t dut, uint32_t n);
};
