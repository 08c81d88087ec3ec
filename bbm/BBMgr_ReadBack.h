// Scheme 140, "BBM_ReadBack": for jobs that read a chip into the image (a master read, a
// read job). A window of chip blocks is read, at the same image blocks or moved to image
// block 0 onward; a bad chip block leaves its image block untouched (no data pointer).
// It can hand the factory scan a one-code mark test. Settings out of range are adjusted
// silently.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "SpecialBBmarkTable.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  // Mark-test codes a style may name.
  static constexpr uint32_t kStyleMin = 1;
  static constexpr uint32_t kStyleMax = 6;

  BBMgr_ReadBack(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  // The chip block of an image block; unless bad blocks are read, 0 on a DUT where it is bad.
  void BlockNumTranslate(uint32_t block, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // One page for all DUTs: the read one, or null.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base window; null outside the chip window and, unless bad blocks are read, for
  // a block bad on any DUT.
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override { return false; }
  bool HasSpecialBBmark() override { return !m_no_special_mark; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  ~BBMgr_ReadBack() override;

  uint8_t m_read_bad_blocks = 0;
  uint8_t m_move_read_blocks = 0;
  uint32_t m_read_from_block = 0;
  uint32_t m_total_read_blocks = 0;
  uint8_t m_no_special_mark = 1;
  SpecialBBmarkTable m_special_bbmark = nullptr;

 private:
  uint32_t DefaultWindow() const { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  // The chip block an image block is read from.
  uint32_t ChipBlock(uint32_t block) const { return m_move_read_blocks ? block + m_read_from_block : block; }
  // Listed bad on that DUT, and not to be read.
  bool Skipped(uint32_t dut, uint32_t block) const {
    return !m_read_bad_blocks && ListedBetween(dut, ChipBlock(block), ChipBlock(block)) != 0;
  }
  void WindowSettingsRead();
  void MarkSettingsRead();
  void SummaryPost();
};
