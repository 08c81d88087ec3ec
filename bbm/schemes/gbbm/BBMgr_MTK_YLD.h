// Scheme 148, "YLD NAND Training": the image programmed block for block from block 0; a
// pool of "Bad Block Table Size" replacement blocks at the device end, then two table
// blocks. Each DUT's bad blocks below the pool go to the next good pool blocks, and its
// two last good blocks (the table blocks) carry the image's own last two blocks with the
// DUT's tables patched in:
//  - page 0, bytes 12-13: the next free pool block (u16, low byte first);
//  - page 3 from byte 0: the bit-mask table, bit (b & 7) of byte b >> 3 clear for a bad
//    block b below the pool;
//  - pages 4, 5, ... from byte 0: the bad-block table, the bad blocks below the pool in
//    list order as u16 low byte first, then 0xFF, half a main area per page;
//  - on pages of more than 512 words, fresh line and column parities of each 256-byte
//    chunk of the first 2048 bytes in spare bytes 8-15 of each 16-byte group.
// On a 16-bit bus the patches are made on the byte-pair-swapped page, which is swapped
// back, so the image's own bytes come out unchanged.
//
// Logical blocks are the engine's block numbers: the image area translated as the RBA
// family translates it, the table blocks per DUT; every other block (the pool, and the
// blocks between a short image area and the pool) is out of the program selection and
// refused when asked for.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_MTK_YLD : public BadBlockMgr {
 public:
  explicit BBMgr_MTK_YLD(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The two table sizes, the area, the base Initialize, the tables, the area checks and
  // the selection: pool (and gap) blocks out, the table blocks in.
  bool Initialize() override;
  // Image blocks as the RBA family translates them; m_dev_blocks - 1 and - 2 to each
  // DUT's first and second table block. ERR_ADDRESS for any other block.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return m_dev_blocks; }
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override;
  uint32_t NumWordsReadPerPageGet(uint32_t block, uint32_t page) override;
  // Image blocks: the image's page (gang). Table blocks: the image's page of the same
  // block, patched per DUT on its table pages (set). ERR_ADDRESS for any other block or
  // a page beyond the block.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base check; when it passes, CalculateReplacementBlks.
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_MTK_YLD() override;

  // Each DUT's table blocks, replacements and tables; true when a socket report was
  // answered with stop. A DUT whose replacements would reach its table blocks, whose
  // entries do not fit the bad-block table, or whose bad block lies beyond the bit-mask
  // table is reported (READ, its bit, 0, 1); its bad-block table then stays all 0xFF.
  bool CalculateReplacementBlks();

  // The parity words of the first 2048 bytes of page, 256 bytes at a time, into spare.
  void UpdateECCLargeBlk(const uint8_t* page, uint8_t* spare);
  // Bit i (0-10) of the result: the parity of the chunk's bits whose bit index (byte x 8
  // + bit) has bit i set (ecc1) or clear (ecc2). Reads 256 bytes.
  static uint16_t calculate_ecc1(const uint8_t* chunk);
  static uint16_t calculate_ecc2(const uint8_t* chunk);

  uint8_t m_ucBusWidth;
  uint32_t m_usRBAStartNo = 0;
  uint32_t m_usRBABlkAmount = 0;
  uint32_t m_usUBAStartNo = 0;
  uint32_t m_usBitMaskSize = 0;
  uint32_t m_usBBTSize = 0;
  uint32_t m_PCBPageBytes = 0;
  uint32_t m_NextFreeBlk[4] = {};
  uint32_t m_ImageAreaBlks = 0;
  uint8_t* m_BBT_p[4] = {};
  uint8_t* m_BitMask_p[4] = {};
  uint8_t* m_WorkPage_p[4] = {};
  uint32_t m_TableBlk[4][2] = {};

  static constexpr const char* m_BBTSizeName = "Bad Block Table Size";
  static constexpr const char* m_BitMaskSizeName = "Bit Mask Table Size";

 private:
  // Bytes of the bad-block table in one page: half the main area.
  uint32_t TableSlice() const { return m_mainarea_sz_bytes / 2; }
  // Pages 4 .. 3 + this carry the bad-block table.
  uint32_t TablePages() const { return TableSlice() ? (m_usBBTSize + TableSlice() - 1) / TableSlice() : 0; }
  // DUT d's copy of the image page with its tables patched in.
  void TablePagePatch(uint32_t dut, uint32_t block, uint32_t page, const uint8_t* image);

  uint8_t* m_heap_p = nullptr;
};
