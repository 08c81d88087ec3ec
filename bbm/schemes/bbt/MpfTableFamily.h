// The partition schemes of the i.MX table family: up to 16 partitions from the fixed QMP
// settings, each mapped by the skip walk inside itself (QmpPartitions.h); a table area that
// the family's schemes place differently (the last used partition's top good block, its
// last four, or the chip's last four blocks); a Linux-MTD-style table (LinBBT.h) in page 0
// of the device's last two logical blocks, in the form and code of each scheme's
// controller; and the read-back of an earlier table at the scan. Each scheme class hands
// its constant MpfTableDesc to this base and keeps its own page data.
//
// Beyond the schemes' own rules, for every scheme of the family: in a table area, a block
// that is listed bad or that a table block took gets no data on that DUT; so does a table
// block that could not be placed, and a data block without a physical block inside its
// partition. Such a block translates to its own number, so that every translation the
// engine reads or checks names a block of the device.
#pragma once

#include <cstdint>
#include <span>

#include "schemes/mpf/BBMgr_Qualcomm.h"
#include "ImxSupport.h"
#include "LinBBT.h"
#include "SpecialBBmarkTable.h"
#include "schemes/mpf/QmpFamily.h"
#include "schemes/mpf/QmpPartitions.h"

// How the partition settings are checked after they are read (all comparisons unsigned).
enum class MpfChecks : uint8_t {
  // Only partitions whose End is not all ones: End below the device, End not below Start,
  // Length not above the size, Start above the previous partition's End.
  kUsedEnd,
  // End above the device (not all ones), End below Start; a Start that is not all ones
  // not above the previous End is an overlap. No Length check.
  kAll,
};

// The table area and what is selected for programming.
enum class MpfTableArea : uint8_t {
  kNone,                // every used partition is ordinary; the data ranges are selected
  kLastPartitionTop,    // the last used partition: logical n - 1 on its top good block
  kLastPartitionData,   // as kLastPartitionTop, with only the data ranges selected
  kLastPartitionFour,   // the last used partition: logical n - 1 .. n - 4 from the device end
  kLastFourBlocks,      // no table partition: n - 1 and n - 2 on the last four blocks' good ones
};

struct MpfTableDesc {
  const char* module = nullptr;            // named in the scheme's raises
  const LinBBTFormat* format = nullptr;    // the table page the scheme writes; null: none
  MpfChecks checks = MpfChecks::kUsedEnd;
  const char* length_message = "Partition length exceeds partition size.";  // kUsedEnd's Length check
  bool end_at_device_passes = false;       // kUsedEnd: an End equal to the block count passes
  const char* no_room_message = nullptr;   // not null: the last partition must end below n - 4
  MpfTableArea area = MpfTableArea::kNone;
  bool bbt_setting = false;                // "BBT Enabled" nonzero turns the table area off
  const char* shortage_format = kQmpShortageDut;  // with the zero-based partition and the socket
  // The table area's failure: count, partition, socket.
  const char* too_many_format = "Too many bad (%d) blocks in partition %d on DUT%d";
  const char* end_assert = "assert failed: endPart<m_dev_blocks";  // the ordinary partitions' End
  const char* width_message = "device data width specified nither 16 nor 8!?";  // the mark table's
  bool imx25_marks = false;                // the mark table of scheme 252, else the rule of 4.102
  bool debug_setting = true;               // "Debug Messages in Eventlog" is read at Initialize
  uint32_t debug_default = 1;              // its value when absent
  bool debug_reread = false;               // the level is read again at each scan and mapping
  enum Listing : uint8_t { kListAlways, kListAtDebug, kListNever } listing = kListAlways;
  bool list_mapped = true;                 // the mapped bad blocks after the partitions
  bool mapped_not_used = false;            // a bad block mapping to itself is "Not used"
  uint32_t pre_prog_count = 1;             // blocks programmed first: n - 1, then n - 2
  const char* pre_prog_line = "PreProgram (BB-table) Block # %d ";  // posted with the logical block
  bool page_line_always = false;           // the table blocks' page line also with tables off
};

class BBMgr_MpfTableFamily : public BBMgr_LinBBTReading<BBMgr_Qualcomm> {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  // The debug level and the scheme's own settings (SettingsRead), the base's
  // Initialize, the page buffers, the partitions and their checks, the selection, the
  // maps, the mark table once.
  bool Initialize() override;
  // ERR_CONFIG "Wrong Block # Passed In" for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return m_dev_blocks; }
  // The base's checks; unless the host stopped, the maps and the listings; the base's answer.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_special_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  // The image; page 0 of the device's last two logical blocks, while the table area is
  // on: each active DUT's table.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  uint32_t GetNumBlocksPreProg() override { return m_desc.pre_prog_count; }
  // Logical block n - 1 - index (n - 1 for a scheme of one), translated and posted.
  uint32_t GetPreProgBlock(uint32_t index, uint32_t phys[4]) override;
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  ~BBMgr_MpfTableFamily() override;

  void MapBlocks();
  // The table readers' hooks post through the family.
  using BadBlockMgr::EvtLogPostF;
  void PrintPartitionTable(uint32_t dut, uint32_t n);
  void PrintMappedBlocks(uint32_t dut);
  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }
  // The table of a table block: "Bbt0" in n - 1, "1tbB" in n - 2.
  LinBBT::TABLE_E TableOf(uint32_t block) const { return block == m_dev_blocks - 1 ? LinBBT::BBT_MAIN : LinBBT::BBT_MIRROR; }
  uint8_t* PageBuf(uint32_t dut) const { return m_page_area.Get() + std::size_t{m_page_sz_bytes} * dut; }
  // One erased page beside the four.
  uint8_t* BlankPage() const { return PageBuf(kDuts); }
  // The table area's partition: the last used one; only with a table area.
  bool TableAreaOn() const { return m_desc.area != MpfTableArea::kNone && m_bbt_enabled == 0 && m_part_count > 0; }

  QmpPartitions m_parts;
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t* m_block_map[kDuts] = {};              // host memory, m_dev_blocks entries each
  uint8_t* m_no_data[kDuts] = {};                 // host memory, per block: 1 = no data on the DUT
  uint32_t m_part_count = 0;                      // 1 + the highest used partition
  uint32_t m_bbt_enabled = 0;
  uint32_t m_debug_level = 0;

 protected:
  BBMgr_MpfTableFamily(const MpfTableDesc& desc, const LinBBTReadRule& rule, BB_SCHEME_CTOR_PARAMS);

  // Before anything else at Initialize: the scheme's settings beside the partitions and
  // its banner line.
  virtual void SettingsRead() {}
  // The page of the image, one buffer for all; a DUT without a block gets nothing.
  void ImagePage(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info);
  // Each DUT's table of block (active DUTs only unless all_duts; the others an erased
  // page) in its page buffer, per DUT: data[d] = the buffer, unless the DUT has no block
  // for it. over: the page each table is built on (the image's), else an erased one.
  void TablePages(uint32_t block, const LinBBTFormat& format, bool all_duts, DATA_MODE_E& mode, uint8_t* data[4],
                  const uint8_t* over = nullptr);
  // The erased page for every DUT that has a block for the page.
  void BlankPages(DATA_MODE_E& mode, uint8_t* data[4]);

  const MpfTableDesc& m_desc;

 private:
  void PartitionsCheck();
  void BlocksSelect();
  void MarkTableBuild();
  void TableAreaMap(uint32_t dut, uint32_t n, std::span<const uint32_t> bad);
  void TableBlocksPlace(uint32_t dut, std::span<const uint32_t> bad);
  void DebugReread();

  ImxHostArea m_page_area;
  ImxHostArea m_map_area;
};

// Gives every logical block of map that has no physical block (kQmpNone) its own number and
// marks it in no_data.
void MpfNoBlockToOwnNumber(uint32_t* map, uint8_t* no_data, uint32_t blocks);

// What a read-back table that names its own block bad does (LinBBTReadRule::table_block_listed):
// at a nonzero level, select logical n - 1 for erase and program;
void MpfListedEnableAtDebug(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset);
// at level 1 deselect it, above 1 select it;
void MpfListedByDebugLevel(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset);
// the same, the lines naming the map byte's page offset;
void MpfListedByDebugLevelOffset(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset);
// always select the block holding the page, with a trace line.
void MpfListedSelectPageBlock(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset);
