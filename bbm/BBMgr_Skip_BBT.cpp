#include "BBMgr_Skip_BBT.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_BBT::BBMgr_Skip_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_OwnPages(BB_SCHEME_CTOR_ARGS), m_special_partition_end(m_dev_blocks) {}

BadBlockMgr* BBMgr_Skip_BBT::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_BBT>(params); }

BBMgr_Skip_BBT::~BBMgr_Skip_BBT() { dbgprintf("BBMgr_Skip: dtor\n"); }

bool BBMgr_Skip_BBT::Initialize() {
  BadBlockMgr::Initialize();
  if (m_dev_blocks > kMaxDevBlocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not supported NAND GEOMETRY ");
  m_table_entries = m_dev_blocks - m_blk_bad_max;
  // Held in 32 bits: the device end of a 65536-block device is 65536, not 0.
  uint32_t end = m_dev_blocks;
  m_prog_api_p->SFValueGet("Special partition end block", &end);
  m_special_partition_end = end;
  for (uint32_t b = m_special_partition_end; b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectSet(1, 0, 1);
  m_prog_api_p->SectorSelectCommit();
  m_table.Allocate(m_prog_api_p, 2 * m_table_entries + 2);
  m_pages.Allocate(m_prog_api_p, m_page_sz_bytes + kPageSlack);
  return true;
}

void BBMgr_Skip_BBT::OwnPagesBuild() {
  SkipMapFill(*this, m_table_entries, [this](uint32_t i, const uint32_t phys[4]) {
    for (uint32_t d = 0; d < kDuts; ++d) m_table.PutBE16(d, 2 * i, static_cast<uint16_t>(phys[d]));
  });
}

void BBMgr_Skip_BBT::OwnPagePrepare(uint32_t block, uint32_t page, ImagePageInfo& info) {
  // The window is checked as for any page.
  DATA_MODE_E mode;
  uint8_t* image[4];
  BadBlockMgr::PageDataGet(block, page, mode, image, info);
  const uint32_t per_page = m_mainarea_sz_bytes / 2;
  const uint64_t first = uint64_t{page} * per_page;
  for (uint32_t d = 0; d < kDuts; ++d) {
    // The table ends c entries before n, c being the DUT's listed count.
    const uint32_t c = m_bad_blk_cnt[d];
    const uint64_t end = c < m_table_entries ? m_table_entries - c : 0;
    const uint64_t last = first + per_page < end ? first + per_page : end;
    m_pages.Fill(d, 0, m_pages.Bytes(), 0xFF);
    if (first < last && m_table.Buffer(d))
      m_pages.PutBytes(d, 0, m_table.Buffer(d) + 2 * first, static_cast<uint32_t>(2 * (last - first)));
  }
}

BB_SCHEME_MODULE(247, "Skip BBT", BBMgr_Skip_BBT::Construct)
