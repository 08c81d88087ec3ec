// The QMP v2.1 layouts: a number of partitions given by "QMP Max Partitions", numbered
// from 0 ("QMP Partition 0 Start" ...), whose data begins "QMP Data Offset" words into
// the image, a whole number of blocks (the image holds whole pages with their spare
// areas). Image block Start + offset blocks is partition p's first data block; its data
// lies on the device from Start on, skipping bad blocks within Start .. End. A 64-entry
// mark table from "BB Mark position" goes to the engine. The schemes of the family
// differ in their walk and in how a 16-bit bus counts the mark position; each scheme
// class hands its constant descriptor to this base.
//
// Beyond the layout, for every scheme of the family:
//  - settings the layout is not defined for are refused before anything is withdrawn
//    (ERR_RUNTIME "Invalid partition setting: %s"): a Length above End - Start + 1,
//    data running past the device (on the device or in the image), used partitions
//    whose Start .. End meet; a count of partitions above the device's blocks, and a
//    mark position on or past the table's terminator, are refused too;
//  - an unused partition selects no block;
//  - a data block never takes a block past its partition's End: it gets no data on
//    that DUT, and the blank check passes that DUT by (as the QMP model has it);
//  - HasSpecialBBmark answers true only while there is a table.
#pragma once

#include <cstdint>
#include <span>

#include "BBMgr_Qualcomm.h"
#include "SpecialBBmarkTable.h"

struct QmpV21SchemeDesc {
  // Partition 0 on the device block for block, a listed block left unmapped, and its
  // End block too; the other partitions' walks start offset blocks low, so that listed
  // blocks in the offset below Start push them on; a bad block 7 is reported with each
  // partition after the first.
  bool plain_first_partition;
  // On a 16-bit bus the mark position counts words (else bytes: entry position / 2).
  bool mark_position_in_words;
};

class BBMgr_QmpV21 : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  static constexpr uint32_t kMarkEntries = 64;

  // The settings and their checks, the selection of the data blocks (one commit), the
  // maps, the mark table once.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // The whole device: the selection decides what is programmed.
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the maps unless the host stopped; the base's answer.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_special_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  // While some DUT lacks a block for a data block.
  bool BBMDisturbBlankCheck() override { return m_data_short; }
  ~BBMgr_QmpV21() override;

  void MapBlocks();
  bool IsPartitionUsed(uint32_t i) const { return m_part_start[i] != 0xFFFFFFFFu; }

  // Heap arrays of m_max_partitions entries each.
  uint32_t* m_part_start = nullptr;               // first device block; all ones: unused
  uint32_t* m_part_end = nullptr;                 // last device block
  uint32_t* m_part_length = nullptr;              // image blocks of data
  uint32_t* m_part_size = nullptr;                // End - Start + 1
  uint32_t* m_part_bad_cnt[kDuts] = {};           // listed bad blocks of DUT d within each partition
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t* m_block_map[kDuts] = {};              // host memory, m_dev_blocks entries each
  uint32_t m_max_partitions = 0;
  uint32_t m_data_offset = 0;  // image words
  uint32_t m_offset_blocks = 0;

 protected:
  BBMgr_QmpV21(const QmpV21SchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);

  const QmpV21SchemeDesc& m_desc;
  const char* m_module;  // the scheme's module, named in its raises

 private:
  void PartitionsAllocate();
  void PartitionsFree();
  void PartitionsRead();
  void PartitionsValidate();
  // Keeps the image blocks of the used partitions' data, withdraws the rest, commits.
  void DataSelect();
  // The 64 entries, the default mark and the mark at the position (read earlier).
  void MarkTableBuild(uint32_t position);
  void MapPlainPartition(uint32_t* map, std::span<const uint32_t> bad);

  bool m_data_short = false;
};
