// Scheme 177, "Skip_MX51": the i.MX51 counterpart of Skip_MX31 for 4096 + 224-byte pages,
// eight 538-byte sectors with the controller's 8-bit BCH code. The boot descriptor (the
// first four pages of the image's block n - 4) is patched per chip into its top four good
// blocks, and the bad-block page ("BADT") the descriptor points to gets each chip's list.
#pragma once

#include "ImxSupport.h"
#include "ImxWKTSkip.h"
#include "SpecialBBmarkTable.h"

class BBMgr_Skip_MX51 : public BBMgr_ImxWKTSkip {
 public:
  static constexpr uint32_t kAreaBytes = 17280;  // four 4320-byte pages
  static constexpr uint32_t kCopyPages = 4;
  static constexpr uint32_t kSectorBytes = 538;
  static constexpr uint32_t kCodedBytes = 524;  // the code's data: sector bytes 0-523
  static constexpr uint32_t kListMax = 129;     // blocks the bad-block page holds, bytes 8-523
  static constexpr uint8_t kBadPageSignature[4] = {0x42, 0x41, 0x44, 0x54};  // "BADT"

  // "Bad Block Marker Offset" 0, 2 or 3 moves the marks to 0, 96 or 183, on a 4096-word
  // main area only.
  BBMgr_Skip_MX51(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The page check, the maps, the selection (the reserve above the body and below block
  // n - 4 withdrawn, the top three selected), the descriptor source with its entries and
  // the bad-block page's block T, the mark table, the page buffers.
  bool Initialize() override;
  // Pages 0-3 of the top four blocks are DUT copies; page 0 of block T each chip's
  // bad-block page; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // Only while there is a table: the engine's scan reads it.
  bool HasSpecialBBmark() override { return m_mark_table != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_mark_table; }
  ~BBMgr_Skip_MX51() override;

  // The logical block of the bad-block page, from the descriptor's entries.
  uint32_t m_bbt_block = 0;
  SpecialBBmarkTable m_mark_table = nullptr;

 protected:
  // Bytes 40-43 02 00 00 CB, 56 and 60 1 each, then the codes of sectors 0 and 1.
  void CopyFinish(uint8_t* copy) override;

 private:
  // DUT dut's bad-block page over the image's page in its buffer; false when the host
  // answered a report with stop.
  bool BadBlockPageWrite(uint32_t dut, uint8_t* page);

  ImxHostArea m_page_area;  // one page per DUT
};
