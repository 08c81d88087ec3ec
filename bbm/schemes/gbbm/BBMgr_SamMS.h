// Scheme 16, "Samsung Windows CE style": per chip a bad-block fix-up table (the BBFI) in a
// table block near the device end; page 0 of the table block is the image's first page and
// its further pages hold one 16-bit entry per device block, the replacement of each bad
// block, taken downwards from just below the table block. The image is shifted by one page
// on the device: its first page goes to the table block, image page n to logical page n - 1.
// The layout gives each entry a bus word: it is made for a 16-bit bus.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_SamMS : public BadBlockMgr {
 public:
  static constexpr uint32_t kMarkOffset = 2;

  explicit BBMgr_SamMS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The image's first page and its spare, the table buffers, then the base's Initialize.
  bool Initialize() override;
  // The table block's logical number gives the chip's table block; any other block its entry.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The table block: the image's first page, then the chip's table; any other page: the
  // image's next page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then every chip's table; true when a report was answered stop.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SamMS() override;

  // The slot of block's entry in a table (slot 0 is the count); ERR_RUNTIME "Bad pBFFI"
  // when it lies outside the table.
  uint16_t* GetPointerToBlockInBBFI(uint16_t* table, uint32_t block);

  struct Fit {
    uint32_t m_fitBlock = 0;
    uint32_t m_fitCount = 0;
    uint32_t m_fitCursor = 0;
    uint8_t* m_bbfi = nullptr;
  };
  Fit m_fit[kDuts];
  uint8_t* m_headerPage = nullptr;
  uint8_t* m_nextPage = nullptr;
  uint8_t* m_spareTemplate = nullptr;
  uint32_t m_bbfiBytes = 0;
  uint32_t m_spareBytes = 0;

 private:
  // The table block's logical number, D - M - 1.
  uint32_t TableBlock() const { return m_dev_blocks - m_blk_bad_max - 1; }
  // Builds DUT dut's table; false when it reports the chip failing.
  bool TableBuild(uint32_t dut, bool& stop);
  // The spare of table page t: the first page's spare, its bytes 8-10 the code of the page's first 512 bytes.
  void SpareFill(uint8_t* table, uint32_t t);
  bool Bad(uint32_t dut, uint32_t block) const;
  void Entry(uint8_t* table, uint32_t block, uint16_t value);
};
