// Scheme 183, "Skip in Partitions with Table": devices whose blocks go in pairs (an even
// block and the odd one after it), a pair skipped whole when either block is bad. Below
// the table partition lies a system area that is not programmed; the table partition
// and what follows it up to the free area at the device end are laid out pair by pair
// from the table partition's start. The table partition's first eight blocks carry table
// pages into which each socket's own pair numbers are patched, each patched 512-byte
// sector with its 13-byte BCH code.
//
// Beyond the layout:
//  - a table partition and a free area that do not fit the device are refused
//    (ERR_RUNTIME "Invalid partition setting: %s");
//  - a table field or BCH code that does not fit the page's main or spare area is left
//    out, and a table entry for a block outside the device reads as no block;
//  - a block that a DUT's bad pairs push past the device end gets no data on that DUT
//    (after the "Not enough blocks" report), and the blank check passes that DUT by.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static constexpr const char* kTableStartName = "SPWT:Table Partition Start Block";
  static constexpr const char* kTableLengthName = "SPWT:Table Partition Block Number";
  static constexpr const char* kDataStartName = "SPWT:Data Partition Start Block";
  static constexpr const char* kFreeBlocksName = "SPWT:Free Block Numer";
  // Table pages: the first eight blocks of the table partition; 24 fixed entries from
  // logical block 64.
  static constexpr uint32_t kTableBlocks = 8;
  static constexpr uint32_t kFixedFirst = 64;
  static constexpr uint32_t kFixedEntries = 24;
  // Page pairs of table groups, 16 blocks each.
  static constexpr uint32_t kGroups = 236;

  // The maps and page buffers, the settings, the system area out of programming, then
  // the base's Initialize.
  bool Initialize() override;
  // Each DUT's map; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // Up to the free area.
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image page, patched per DUT on the table pages; no data for a DUT whose block
  // lies past the device.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks (true: true), the maps, each DUT's bad count and good blocks.
  bool BadBlocksReadNotify() override;
  // While some DUT has a block to program past the device.
  bool BBMDisturbBlankCheck() override { return m_past_end; }
  ~BBMgr_Skip_Partition_Table() override;

  void MapBlocks();
  // DUT d's map entry for block, no block (all ones) outside the device.
  uint32_t MapEntry(uint32_t dut, uint64_t block) const;
  // Whether the page is a table page, and which group it describes.
  bool TablePage(uint32_t block, uint32_t page) const;
  bool FreeListPage(uint32_t block, uint32_t page) const;
  uint32_t Group(uint32_t block, uint32_t page) const;

  uint32_t* m_block_map[kDuts] = {};     // host memory, m_dev_blocks entries each
  uint8_t* m_page_buf[kDuts] = {};       // host memory, one full page each
  uint32_t m_dwDevPartitionSt[2] = {};   // area 0 (0) and the table partition T
  uint32_t m_dwDevPartitionLen[2] = {};  // area 0 (0) and the table partition's length
  uint32_t m_data_start = 112;           // D
  uint32_t m_free_blocks = 208;          // F
  uint32_t m_good_blocks[kDuts] = {};
  uint32_t m_bad_count[kDuts] = {};  // 2 per bad pair at or above T
  uint32_t m_free_pairs[kDuts] = {};

 private:
  // The pair skip: the next physical pair from j (even) with neither block listed.
  uint32_t PairFrom(uint32_t dut, uint32_t j) const;
  void TablePatch(uint32_t dut, uint32_t block, uint32_t page, uint8_t* buf) const;

  bool m_past_end = false;
};
