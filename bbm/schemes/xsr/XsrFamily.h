// The XSR partition-table schemes: the reserved-area layout whose locked-area control
// block carries a partition table read from the numbered partition settings ("Partition
// 1 ID" to "Partition 31 Length", the list ending at the first partition with a missing
// setting), one-sector block maps, and control pages served by one table whose
// variants an XsrPageTable names.
#pragma once

#include "schemes/gbbm/GbbmFamily.h"

// The control pages of the unlocked-area and locked-area control blocks (the control
// blocks before the first are erased in gang mode, the others in set mode).
struct XsrPageTable {
  uint32_t upcb_k = 2;                    // the unlocked-area control block
  uint32_t lpcb_k = 4;                    // the locked-area control block
  GbbmSector upcb_tail = kGbbmErased;     // sectors 2-3 of the unlocked-area block's page 0
  bool empty_map_tail = false;            // page 1 sectors 2-3: the empty map (set index 5)
  GbbmComposeCode code;                   // of the composed pages
  bool composed_2048_words = true;        // false: 2048-word pages raise "Under development."
};

class BBMgr_XsrFamily : public BBMgr_GbbmFamily {
 public:
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  static constexpr const char* kUnitName = "Partition Table Format start size";

 protected:
  // counted: the table lists one entry more than the partitions with a nonzero start and
  // length (at most 31); otherwise one per partition read. trace_each: a trace line per
  // partition read.
  BBMgr_XsrFamily(const GbbmSetDesc& set, const XsrPageTable& pages, bool counted, bool trace_each,
                  const char* module, BB_SCHEME_CTOR_PARAMS);

  // The partitions until the first missing setting (the abort of its read is caught and
  // ends the list, with two event-log lines), then the table's entry count.
  void InitializePartInfo();
  // The table from the partitions: "Partition Table Format start size" nonzero turns
  // byte starts and lengths into blocks.
  void PartTableBuild() override;
  // After the partition list: the budget, the buffers, the areas and their checks, the
  // control blocks selected.
  void XsrInitialize();

  PartInfoEntry m_partitions[kPartEntries] = {};
  uint8_t m_partition_num = 0;

 private:
  const XsrPageTable& m_pages;
  bool m_counted;
  bool m_trace_each;
};

// The ADI boot-code area: blocks 0 to 7, whose first "BootCode SizeBlock" blocks hold the
// boot code with the DUT's bad blocks skipped.
struct AdiBootArea {
  static constexpr uint32_t kBlocks = 8;
  static constexpr const char* kSizeName = "BootCode SizeBlock";

  // Where boot block b lies on a DUT: b plus the listed blocks skipped on the way, counted
  // until the count stops growing; a bad block 0 is skipped only with skip_block0.
  static uint32_t Block(const BadBlockMgr& mgr, uint32_t dut, uint32_t b, bool skip_block0);
  // After the framework's check, per DUT: more listed than the budget, or more listed in
  // blocks 0 to 7 than the boot code leaves over (boot_line, with padding and the socket).
  // Each finding is posted and reported for the socket; true when the host answered stop.
  static bool Check(BadBlockMgr& mgr, uint32_t boot_code_blocks, const char* boot_line, int padding);
};
