// Scheme 238, "MTK Android Nand Writer 6516": the skip layout with one record block
// appended, always on the device's last block: a text saying the re-mark mechanism is in
// use, a zero byte at a settable spare position and, on its last page, each socket's own
// factory bad blocks. Scheme 242 is the same layout without the record.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
 public:
  // The record's text with its zero (41 bytes).
  static const char MARK[41];

  BBMgr_MTK6516(BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MTK6516() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override { BlockNumTranslate(logical, phys, 0); }
  // One block more than the skip layout: the record.
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks() + 1; }
  uint32_t NumBlocksReadGet() override { return SkipNumBlocks() + 1; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return m_record; }
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) override;
  // Exchanges the two bytes of every pair whose first byte lies below bytes.
  virtual void SwapBuff(uint8_t* buffer, uint32_t bytes);

  uint16_t m_markBlock = 0;
  uint8_t m_bSetBBTable = 0;
  uint32_t m_markPos = 24;
  uint8_t* m_bbRecord[4] = {};

  // With or without the record (scheme 242): its trace, and what "BB: mark position"
  // 0x0FFFFFFF (and no setting) means.
  struct Edition {
    bool record;
    const char* init_trace;
    uint32_t default_mark_pos;
  };

 protected:
  BBMgr_MTK6516(const Edition& edition, BB_SCHEME_CTOR_PARAMS);

 private:
  void RecordPageFill(uint8_t* page, uint32_t index);

  bool m_record;
  const char* m_init_trace;
  uint32_t m_default_mark_pos;
};
