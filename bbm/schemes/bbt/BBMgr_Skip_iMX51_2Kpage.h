// Scheme 197, "Skip_iMX51_2Kpage": i.MX51 targets with 2048-byte pages. The image is laid
// out by Skip over the whole device; the partition settings only decide which blocks are
// programmed; and every chip gets the Linux-MTD-style table pair ("1tbB" mirror, "Bbt0"
// main) in page 0 of its last two logical blocks, on the chip's top two good blocks, with
// the controller's 4-bit BCH code over the table sector.
#pragma once

#include "ImxSkipMap.h"
#include "ImxSupport.h"
#include "LinBBT.h"

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_ImxSkipMap {
 public:
  static constexpr uint32_t kPartitions = 16;
  static constexpr uint32_t kTableBlocks = 2;
  // The map in sector 0 (blocks 0-2047), "Bbt0"/"1tbB" 01 at bytes 512-516, the code of
  // bytes 0-519 at 520-527.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 1, LinBBT::CODE_IMX51_BCH4, 1, LinBBT::SWAP_NONE};

  // "Bad Block Marker Offset", when present, is the engine's mark offset.
  BBMgr_Skip_iMX51_2Kpage(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions ("SMP Partition Number", then Start, End and Length of each, byte
  // addresses of the image's main data), the page check, the maps, the selection, the
  // empty tables.
  bool Initialize() override;
  // The base checks, the maps, then each chip's two tables from its listed bad blocks.
  bool BadBlocksReadNotify() override;
  // Page 0 of logical block n - 2 is the DUT's mirror, of n - 1 its main table.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgr_Skip_iMX51_2Kpage() override;

  // DUT dut's table page (its mirror first, then its main table).
  uint8_t* TablePage(uint32_t dut, LinBBT::TABLE_E table) const {
    return m_table_area.Get() + std::size_t{m_page_sz_bytes} * (2 * dut + (table == LinBBT::BBT_MAIN ? 1 : 0));
  }

  uint32_t m_part_number = 0;
  // In blocks; an end of all ones stands for no end.
  uint32_t m_part_start[kPartitions] = {};
  uint32_t m_part_end[kPartitions] = {};
  uint32_t m_part_length[kPartitions] = {};

 private:
  void PartitionsRead();
  void BlockSelectionApply();
  void TablesBuild();

  ImxHostArea m_table_area;
};
