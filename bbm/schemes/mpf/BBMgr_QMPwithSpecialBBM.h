// Scheme 219, "QMP with Special BB Mark": scheme 26 for chips whose bad blocks carry
// their mark in the main area of some pages. The scheme takes over the engine's factory
// scan in its page-check style: per block it names the pages to read and the main-area
// bytes to compare with the erased value, gathers the verdicts in a table of its own
// and hands that table over as the scan's result.
//
// Settings, each kept only within its bound (else the default stays): "BBM location
// Page within Block" (first page, 0), "BBM location Pages" (pages per block, 2), "BBM
// location in Main Area" (offset in bus words, 0), "BBM bytes in Main Area" (the mark's
// length in bytes, one bus word). The pages checked never run past the block.
#pragma once

#include <cstdint>

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
 public:
  explicit BBMgr_QMP_spBBM(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Scheme 26's, then the scan table (kernel heap; ERR_RUNTIME "Not Enough Available
  // Memory., NULL == m_BBTable\n" when refused), the four settings and their log lines.
  bool Initialize() override;
  int BB_QueryStyle() override { return 1; }
  // Clears the scan table.
  int BB_InitialHandleBBMark() override;
  // The page index of the mark's pages; data and mask (m_page_size main entries) set to
  // compare the mark's bytes with erased ones and nothing else.
  int BB_MarkQueryPage(int index, int block, int& page, uint16_t* compare_data, uint16_t* compare_mask) override;
  // The DUTs whose mark bytes differed (bit d), also added to the block's table byte.
  int BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) override;
  int BB_MarkGetNumPages(int block) override;
  // Copies the scan table into the engine's: true.
  int BB_GetBadBlockInfo(uint8_t* table) override;
  ~BBMgr_QMP_spBBM() override;

  uint8_t* m_BBTable = nullptr;  // m_dev_blocks bytes, bit d: DUT d found the block marked
  uint16_t m_bbm_first_page = 0;
  uint16_t m_bbm_page_count = 2;
  uint16_t m_bbm_main_offset = 0;  // in bus words
  uint16_t m_bbm_main_bytes = 0;   // in bytes

 private:
  void MarkSettingsRead();
  // The mark's entries of a page buffer on this bus, in order; ERR_RUNTIME "DEVICE
  // WIDTH not supported!\n" on another bus.
  uint32_t MarkEntries() const;
};
