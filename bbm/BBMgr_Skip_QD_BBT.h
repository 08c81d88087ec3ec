// Scheme 227, "Skip_QD_BBT": Skip's layout from block 0 upward, and every chip's own QD
// bad-block table pair in its last two good blocks (BBT0 in the last, BBT1 below it),
// built in the host's work space at each power-up.
#pragma once

#include "BBMgr_Skip.h"
#include "QDBBT.h"
#include "TablePages.h"

class BBMgr_QD_BBT : public BBMgr_Skip {
 public:
  // Accepts only a 2048-word main area, and no more blocks than one map page names.
  BBMgr_QD_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The maps, the last two logical blocks selected (and the blocks between the skip area
  // and them deselected), the work space.
  bool Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Pages 0-1 of the last two logical blocks are the tables; an image block whose skip
  // place is a DUT's table block gets nothing on that DUT.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  bool BadBlocksReadNotify() override;
  ~BBMgr_QD_BBT() override;

  uint32_t m_main_bytes;
  uint32_t m_spare_bytes;
  uint32_t m_page_bytes;   // P
  uint32_t m_block_bytes;  // kept for the format's users
  DutHostArrays<uint32_t> m_block_map;
  uint8_t* m_workspace_p = nullptr;
  QDBBT m_bbt;

 protected:
  // The host's work space for the table pages; one too small raises ERR_WORKSPACE.
  void WorkSpaceAttach();
  // The last two logical blocks on each DUT's last two good blocks, and every DUT's pair
  // of tables built from its list.
  void TablePairMap();

 private:
  // Logical blocks below this are the skip area.
  uint32_t SkipArea() const { return m_dev_blocks - m_blk_bad_max; }
  // The skip place of an image block is one of the DUT's table blocks.
  bool OnTablePair(uint32_t dut, uint32_t logical) const;
};
