// The skip-with-partition layouts ("SMP Partition 1 Start" ..., page addresses and page
// counts, converted to blocks): within each partition the image's blocks skip that
// socket's bad blocks from the partition's first block, and the blocks at its end that
// the image does not fill are left out of program, verify and read, so that a partition
// absorbs as many bad blocks as it has blocks to spare. The schemes of the family differ
// in what their descriptor says; each scheme class hands its descriptor to this base.
//
// Beyond the layout, for every scheme of the family:
//  - settings the layout is not defined for are refused before anything is withdrawn
//    (ERR_RUNTIME "Invalid partition setting: %s"): more partitions than the scheme
//    has, an End below the Start, a Length above the partition, partitions whose blocks
//    meet (and, where the
//    blocks outside every partition are left out, partitions out of ascending order);
//  - a data block never takes a block past its partition's last block: it gets no data
//    on that DUT, and the blank check passes that DUT by (as the QMP model has it);
//  - a translation outside the device raises ERR_ADDRESS.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "QmpPartitions.h"
#include "SpecialBBmarkTable.h"

struct SmpSchemeDesc {
  const char* dtor_trace;
  uint32_t partitions;  // the capacity: 28 or 16
  bool mark_table;      // the 64-entry rule table from the three mark settings
  // Partition 1 is a boot area: the image's first block in every block of it but the
  // last (which is left out); at least one partition and a work space of one block.
  bool omap_boot;
};

constexpr bool SmpSchemeDescValid(const SmpSchemeDesc& d) {
  return d.dtor_trace && d.partitions >= 1 && d.partitions <= 28;
}

class BBMgr_SmpFamily : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BlockNumTranslate;

  static constexpr uint32_t kMaxPartitions = 28;
  static constexpr uint32_t kMarkEntries = 64;
  static constexpr const char* kNumberName = "SMP Partition Number";

  // The settings and their checks, the selection (one commit), the maps, the table or
  // the boot block.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the maps unless the host stopped; the base's answer.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_special_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  bool BBMDisturbBlankCheck() override { return QmpTableShort(Table()); }
  ~BBMgr_SmpFamily() override;

  void MapBlocks();
  QmpPartitionTable Table();

  uint8_t* m_workspace_p = nullptr;  // the image's first block (the boot area's)
  uint32_t m_main_bytes;
  uint32_t m_spare_bytes;
  uint32_t m_page_bytes;
  uint32_t m_part_start[kMaxPartitions] = {};
  uint32_t m_part_end[kMaxPartitions] = {};
  uint32_t m_part_length[kMaxPartitions] = {};
  uint32_t m_part_size[kMaxPartitions] = {};
  uint32_t m_part_bad_cnt[kDuts][kMaxPartitions] = {};
  uint32_t m_part_number = 0;
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t m_part_reserve[kMaxPartitions] = {};
  uint32_t* m_block_map[kDuts] = {};  // host memory, m_dev_blocks entries each
  const char* m_part_number_name = kNumberName;

 protected:
  BBMgr_SmpFamily(const SmpSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);

  // Right after the base's Initialize, before the partition settings: a scheme's own.
  virtual void SettingsRead() {}
  // The walk of one partition (QmpWalk unless a scheme has its own).
  virtual void Walk(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad) const {
    QmpWalk(map, range, bad);
  }

  const SmpSchemeDesc& m_desc;
  const char* m_module;  // the scheme's module, named in its raises

 private:
  void PartitionsRead();
  void PartitionsValidate();
  void Select();
  [[noreturn]] void Refuse(const char* kind, uint32_t number);
};
