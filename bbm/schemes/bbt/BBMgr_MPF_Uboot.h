// Scheme 184, "Multiple Partition Uboot": the generic partition layout with a U-Boot /
// Linux-MTD bad-block table pair in the last two blocks of every chip, the same physical
// blocks on each ("1tbB" mirror in n - 2, "Bbt0" main table in n - 1), in the controller's
// sector form with the NFC Reed-Solomon code of each sector. The factory scan is the
// scheme's own page check: a block is bad on a chip only when bytes 512, 517 and 2048 of
// its page 0 all differ from FF. Pages of 2048 + 64 bytes on an 8-bit bus only.
#pragma once

#include <cstdint>

#include "LinBBT.h"
#include "schemes/mpf/BBMgr_GenericMPF.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
 public:
  // The map over the four sectors (map byte k at k + 16 x (k >> 9)), every sector coded.
  static constexpr LinBBTFormat kTableFormat{LinBBT::SECTOR_FORM, 4, LinBBT::CODE_NFC_RS, 4, LinBBT::SWAP_NONE};
  static constexpr uint32_t kTableBlocks = 2;
  // The last blocks a listed bad block fails a chip in.
  static constexpr uint32_t kTableArea = 4;
  static constexpr uint32_t kMarkWords[3] = {512, 517, 2048};

  // The page buffers, the expected words and masks of the mark test, the scan's result;
  // ERR_RUNTIME "Not Enough Available memory." when the heap has no room.
  explicit BBMgr_MPF_Uboot(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions, then the table checks, and both table blocks selected.
  bool Initialize() override;
  // The table blocks are the same physical block on every chip.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // Page 0 of a table block: each DUT's table; its other pages: erased.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The partition check and maps, then every chip with a listed bad block among the last
  // four is posted and reported failing; the base's answer.
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return 1; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, uint16_t* compare_data, uint16_t* compare_mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return 1;
  }
  int BB_GetBadBlockInfo(uint8_t* table) override;
  ~BBMgr_MPF_Uboot() override;

  // One erased page for every socket.
  virtual void GetBlankPage(DATA_MODE_E& mode, uint8_t* data[4]);
  // Each DUT's table of type 1 ("Bbt0") or 2 ("1tbB"), from its listed bad blocks.
  virtual void GetBBTable(uint32_t type, DATA_MODE_E& mode, uint8_t* data[4]);

  uint8_t* m_blank_page = nullptr;
  uint8_t* m_table_page[kDuts] = {};
  uint16_t* m_mark_data = nullptr;
  uint16_t* m_mark_mask = nullptr;
  uint8_t* m_bb_info = nullptr;  // per block, bit d: found bad on DUT d at the scan
};
