// Scheme 160, "Multi-Partition w NFC an BBT": the generic partition layout (partitions in
// any order, holes allowed, exactly the data blocks selected) with the i.MX controller's
// mark test and zero-filled bad blocks, where the last used partition is a table area:
// page 0 of each of its blocks carries the chip's bad-block table in sector 0 of the
// controller's sector form, with the NFC Reed-Solomon code; its other pages carry the
// image. A single used partition (or a last one starting where partition 1 does) gets no
// table.
#pragma once

#include "ImxSupport.h"
#include "LinBBT.h"
#include "NfcMarks.h"
#include "schemes/mpf/QmpFamily.h"

class BBMgr_NFC_GMPF_LinBBT : public BBMgr_NfcMarks<BBMgr_QmpFamily> {
 public:
  // Map bytes 0-511 (blocks 0-2047), "Bbt0" 01 at 512; on a 16-bit bus only the
  // descriptor's bytes exchanged; the code of bytes 0-518 at 519-527.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 1, LinBBT::CODE_NFC_RS, 1,
                                             LinBBT::SWAP_DESCRIPTOR};

  explicit BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions, the selection and the maps, then the table area and the table pages'
  // memory; a device whose map sector 0 cannot hold is refused.
  bool Initialize() override;
  // ERR_ADDRESS for a block or page outside the device; page 0 of a table-area block:
  // each DUT's table.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The maps, then every DUT's table from its listed bad blocks.
  bool BadBlocksReadNotify() override;

  uint8_t* TablePage(uint32_t dut) const { return m_table_area.Get() + std::size_t{m_page_sz_bytes} * dut; }

  // The first logical block whose page 0 is a table page; m_dev_blocks: none.
  uint32_t m_table_start = 0;

 private:
  ImxHostArea m_table_area;
};
