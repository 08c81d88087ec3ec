// Scheme 247, "Skip BBT": Skip's layout, with logical block 0 replaced by each chip's
// logical-to-physical block table, one 16-bit block number per logical block, high byte
// first, so that a loader finds every image block without a scan. "Special partition
// end block" leaves the end of the device out of the job.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "TablePages.h"

class BBMgr_Skip_BBT : public BBMgr_OwnPages<BBMgr_Skip_BBT, BBMgr_Skip> {
 public:
  // 16-bit entries name no block beyond this.
  static constexpr uint32_t kMaxDevBlocks = 65536;
  // The page buffers' room beyond a page.
  static constexpr uint32_t kPageSlack = 100;

  BBMgr_Skip_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  ~BBMgr_Skip_BBT() override;

  // Every page of logical block 0 is a table page, cut from the table when asked for.
  bool OwnPage(uint32_t block, uint32_t) const { return block == 0; }
  void OwnPagePrepare(uint32_t block, uint32_t page, ImagePageInfo& info);
  // The table: each logical block's skip place per DUT.
  void OwnPagesBuild();

  uint32_t m_special_partition_end;  // first block left out of the job
  DutPageSet m_table;                // per DUT: 2 bytes an entry, n + 1 entries (m_pages: a page)
  uint32_t m_table_entries = 0;      // n
};
