// The reserved-block-area schemes: the device split into an image area (a locked part,
// then an unlocked part) and a reserved block area (RBA) at its end. Each DUT's bad
// blocks of the image area are replaced by good RBA blocks, and a few good RBA blocks
// (and the device's last good blocks) become control blocks that carry the DUT's
// control pages (PCBSet.h): pool-control headers, a partition table, the block maps.
//
// The schemes of the family differ in a GbbmSetDesc (which pages a set has, their fields
// and spare rules) and in their Initialize and PageDataGet tables; this class holds the
// geometry, its checks, the allocation of control and replacement blocks, the
// translation and the building of every DUT's set.
//
// Allocation, per DUT: the locked-area control blocks are the device's last good blocks,
// the unlocked-area ones (and in the six-block form two spare blocks before them) the
// first good blocks of the RBA; a bad block of the locked part is replaced from the top
// downward, one of the unlocked part from the bottom upward, one inside the RBA by
// itself. The replacement is kept in the second word of the block's list entry.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "PCBSet.h"

enum class GbbmForm : uint8_t {
  kThreeBlocks,  // first UPCB, second UPCB, first LPCB
  kSixBlocks,    // first RBA, second RBA, first UPCB, second UPCB, first LPCB, second LPCB
};

// Set index 1.
enum class GbbmPage1 : uint8_t {
  kBlank,     // an all-0xFF page, built and never handed out
  kPartInfo,  // the partition table
};

// Set index 5.
enum class GbbmPage5 : uint8_t {
  kNone,
  kSecondUlockpch,  // a second "ULOCKPCH" naming the first UPCB
  kEmptyMap,        // a block-map sector with its header only
};

// Spare bytes of control pages of 512 words on a 16-bit bus.
enum class GbbmSpare16 : uint8_t {
  kBlank,         // all 0xFF
  kMarks5And21,   // FE at bytes 5 and 21
  kSmallSectors,  // the 512-byte-sector rule of the 8-bit bus
};

// A sector code written into a sector's 16 spare bytes (the scheme's own bytes of them).
using GbbmSectorCode = void (*)(const uint8_t* sector, uint8_t* spare);

struct GbbmSetDesc {
  GbbmForm form = GbbmForm::kThreeBlocks;
  uint32_t map_sectors = 1;        // sectors of one block map, 1 or 4
  uint32_t capacity = kBmpEntries;  // listed bad blocks a DUT's set takes
  bool lpcb_names_second = false;  // "LOCKPCHD" names the second LPCB, not its own block
  GbbmPage1 page1 = GbbmPage1::kBlank;
  const char* parti_signature = "XSRPARTI";  // 8 bytes
  uint32_t parti_version = 0x00011000;
  uint8_t parti_fill = 0xFF;       // the partition table's main area before it is written
  uint8_t locked_map_byte2 = 0x01;  // the locked-area map's header FE FC xx 00
  uint32_t locked_floor = 0;       // blocks below it are in no map and get no replacement
  GbbmPage5 page5 = GbbmPage5::kNone;
  bool epia = false;               // set index 6
  GbbmSpare16 spare16 = GbbmSpare16::kBlank;
  // Control pages of 1024 or 2048 words: FF FF FF FF FF FE FF FF, then this code.
  GbbmSectorCode large_code = nullptr;
  bool large_index_checked = true;  // SetSpareAreaValuesLargeDW refuses indexes past the set
};

// Checked with static_assert in every scheme's module.
constexpr bool GbbmSetDescValid(const GbbmSetDesc& d) {
  const bool maps = d.map_sectors == 1 || d.map_sectors == 4;
  const bool room = d.capacity <= d.map_sectors * kBmpEntries;
  const bool signature = d.page1 == GbbmPage1::kBlank || d.parti_signature != nullptr;
  return maps && room && signature && !(d.epia && d.page5 == GbbmPage5::kNone);
}

// One sector of a composed 2048-byte page (four 512-byte sectors, four 16-byte spares).
struct GbbmSector {
  enum Kind : uint8_t {
    kKeep,      // the base page's own
    kErased,    // 0xFF
    kSet,       // sector `sector` of the DUT's set page `index`
    kHeaderOf,  // an erased sector with the first four bytes of set page `index`
    kMarker,    // an erased sector, bytes 4-7 01 F8 00 00 (spare: FE at byte 4)
  };
  Kind kind = kKeep;
  uint8_t index = 0;
  uint8_t sector = 0;
};
struct GbbmSlot {
  GbbmSector data;
  GbbmSector spare;  // kSet: the first 16 spare bytes of that set page
};
struct GbbmPageSlots {
  GbbmSlot slot[4];
};
constexpr GbbmSector GbbmSet(uint8_t set_index, uint8_t sector = 0) { return {GbbmSector::kSet, set_index, sector}; }
constexpr GbbmSector GbbmHeaderOf(uint8_t set_index) { return {GbbmSector::kHeaderOf, set_index, 0}; }
constexpr GbbmSector kGbbmErased{GbbmSector::kErased, 0, 0};
constexpr GbbmSector kGbbmKeep{GbbmSector::kKeep, 0, 0};
constexpr GbbmSector kGbbmMarker{GbbmSector::kMarker, 0, 0};
// Sectors [a, a, b, b].
constexpr GbbmPageSlots GbbmPairs(GbbmSlot a, GbbmSlot b) { return {{a, a, b, b}}; }
// A control sector twice, then two sectors of the erased page.
constexpr GbbmPageSlots GbbmHeaderTwice(uint8_t set_index) {
  return GbbmPairs({GbbmSet(set_index), GbbmSet(set_index)}, {kGbbmErased, kGbbmErased});
}
// A one-sector map twice, then twice an erased sector with its header; all four with
// the map's spare.
constexpr GbbmPageSlots GbbmMapTwice(uint8_t set_index) {
  return GbbmPairs({GbbmSet(set_index), GbbmSet(set_index)}, {GbbmHeaderOf(set_index), GbbmSet(set_index)});
}
// The code composed sectors get: those taken from a set page, or every sector.
struct GbbmComposeCode {
  GbbmSectorCode code = nullptr;
  bool every_sector = false;
};

class BBMgr_GbbmFamily : public BadBlockMgr {
 public:
  static constexpr uint32_t kMaxSetPages = 7;

  // module: the scheme's module name, which its raises carry.
  BBMgr_GbbmFamily(const GbbmSetDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_GbbmFamily() override;

  // Image blocks to UBA start + b (past the RBA when it lies below), replaced where
  // listed bad; control block k to the DUT's k-th control block. ERR_ADDRESS for a block
  // at or beyond NumBlocksProgGet, ERR_RUNTIME "effective block number exceeds device
  // size" for an image block beyond the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_ImageAreaBlks + ControlBlocks(); }
  uint32_t NumBlocksReadGet() override { return m_ImageAreaBlks; }
  // Main words, plus spare words when the spare is programmed or the block is a control block.
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override;
  // Main words, plus spare words when the spare is programmed.
  uint32_t NumWordsReadPerPageGet(uint32_t block, uint32_t page) override;
  // The base check; when it passes, PCBBufferGenerate.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}

  // The partition table (when the set has one), the allocation, then every DUT's set.
  // true: a socket report was answered with stop.
  virtual bool PCBBufferGenerate();
  // Control and replacement blocks of every DUT; true: a socket report was answered
  // with stop. ERR_CONFIG "RBA table overflow" when the two ends of the RBA meet.
  virtual bool CalculateReplacementBlks();

  // The spare of a control page by the page's geometry (the sector is its first 512 bytes).
  void SetSpareAreaValues(uint8_t* sector, uint8_t* spare, uint8_t set_index);
  void SetSpareAreaValuesLargeDW(uint8_t* page, uint8_t* spare, uint8_t set_index);

  uint8_t m_ucBusWidth;
  uint32_t m_usRBAStartNo = 0;
  uint32_t m_usRBABlkAmount = 0;
  uint32_t m_usUBAStartNo = 0;
  uint32_t m_ImageAreaBlks = 0;
  uint32_t m_UnlockedAreaStartBlk = 0;
  uint32_t m_first_RBA_blk[4] = {};
  uint32_t m_second_RBA_blk[4] = {};
  uint32_t m_first_LPCB_blk[4] = {};
  uint32_t m_second_LPCB_blk[4] = {};
  uint32_t m_first_UPCB_blk[4] = {};
  uint32_t m_second_UPCB_blk[4] = {};
  uint32_t m_PCBPageBytes = 0;

 protected:
  static constexpr const char* kUnlockedStartName = "Unlocked area: Start block";

  uint32_t ControlBlocks() const { return m_desc.form == GbbmForm::kSixBlocks ? 6 : 3; }
  uint32_t SetPages() const;
  // Control block k of DUT d (k below ControlBlocks()).
  uint32_t ControlBlock(uint32_t k, uint32_t dut) const;
  uint32_t Setting(const char* name);

  // Initialize, in the family's order: "Unlocked area: Start block" and "RBA area:
  // Number of blocks" (the bad-block budget: the RBA less its control blocks), then the
  // base Initialize. An RBA smaller than its control blocks is refused.
  void BudgetRead();
  // The page buffers, each 0xFF: the set pages in control_space (null: the heap), the
  // erased page, the work pages and the map scratch from the heap.
  void BuffersAllocate(uint8_t* control_space);
  // "RBA area: Start block", "RBA area: Number of blocks", "UBA area: Start block",
  // with their event-log lines.
  void AreaRead();
  // "m_UnlockedAreaStartBlk=%d".
  void UnlockedPost();
  // The area checks, the image blocks.
  void AreaCheck();
  // Both selections of logical blocks first .. first + count - 1, then the commit.
  void ControlBlocksSelect(uint32_t first, uint32_t count);

  // Partition table entries (GbbmPage1::kPartInfo); filled by PartTableBuild.
  virtual void PartTableBuild() {}
  PartInfoEntry m_part_table[kPartEntries] = {};
  uint32_t m_part_count = 0;
  uint32_t m_epia_id = 0;
  uint32_t m_epia_size = 0;
  uint8_t m_epia_info[512];

  // PageDataGet helpers. ControlBlockIndex: ERR_ADDRESS for a block at or beyond the
  // count or a page beyond the block; the control block's k, or -1 for an image block.
  int ControlBlockIndex(uint32_t block, uint32_t page);
  void GangBlank(DATA_MODE_E& mode, uint8_t* data[4]);
  void SetBlank(DATA_MODE_E& mode, uint8_t* data[4]);
  void SetPage(DATA_MODE_E& mode, uint8_t* data[4], uint32_t set_index);
  // The set page's first 512 bytes in both halves of a 1024-byte main area, its spare.
  void SetTwice(DATA_MODE_E& mode, uint8_t* data[4], uint32_t set_index);
  // Each DUT's page composed on base (null: erased) from the four slots.
  void SetComposed(DATA_MODE_E& mode, uint8_t* data[4], const uint8_t* base, const GbbmPageSlots& slots,
                   GbbmComposeCode code = {});
  // Composition needs a 2048-byte main area with four spare groups behind it; another
  // geometry is refused as the page sizes without a layout are.
  void ComposedGeometryCheck();
  // 256 words: ERR_CONFIG "Under development."; any other: the trace, then ERR_CONFIG
  // "Not defined spare area.".
  [[noreturn]] void PageSizeRefuse();

  uint8_t* m_set_p[4][kMaxSetPages] = {};
  uint8_t* m_BlankPage_p = nullptr;
  uint8_t* m_WorkPage_p[4] = {};
  const GbbmSetDesc& m_desc;
  const char* m_module;

 private:
  // The allocation of one DUT (with at most m_blk_bad_max listed).
  void Allocate(uint32_t dut);
  void SetBuild(uint32_t dut);
  void SetPageWrite(uint32_t dut, uint32_t set_index);
  // The spare of a control page by the page's geometry.
  void SpareWrite(uint8_t* page, uint8_t set_index);

  uint8_t* m_heap_p = nullptr;
  uint8_t* m_map_run_p = nullptr;  // four sectors, where a map is built
};
