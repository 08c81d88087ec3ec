#include "BBMgr_VQ_QIFFS.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "QiFFSMapBlock.h"
#include "Raise.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

BBMgr_VQ_QIFFS::BBMgr_VQ_QIFFS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_VQ_QIFFS::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_VQ_QIFFS>(params); }

BBMgr_VQ_QIFFS::~BBMgr_VQ_QIFFS() {
  dbgprintf("BBMgr_VQ_QIFFS: dtor\n");
  for (uint32_t d = 0; d < kDuts; ++d) {
    heap_free(m_MapPage_1_p[d]);
    heap_free(m_MapPage_2_p[d]);
  }
}

bool BBMgr_VQ_QIFFS::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_VQ_QIFFS::Initialize()\n");
  // The map page is read as 512 bytes whatever the page.
  const uint32_t bytes = m_full_page_sz_bytes < kQiffsMapBytes ? kQiffsMapBytes : m_full_page_sz_bytes;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint8_t** page : {&m_MapPage_1_p[d], &m_MapPage_2_p[d]}) {
      if (!*page) *page = static_cast<uint8_t*>(heap_alloc(bytes));
      if (!*page) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
      std::memset(*page, 0xFF, bytes);
    }
  const uint32_t n_bad = m_blk_bad_max;
  // The region of N + 2 blocks must fit below the image's end too, or its numbers wrap.
  if (n_bad > kQiffsSlots || uint64_t{NumBlocksProgGet()} < uint64_t{n_bad} + 2) {
    char line[120];
    std::snprintf(line, sizeof line, "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                  static_cast<int>(n_bad));
    m_prog_api_p->EvtLogPost(line);
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Too many bad block allowed");
  }
  const uint32_t n = NumBlocksProgGet() - n_bad;
  m_MapLogBlk_1 = n - 1;
  m_MapLogBlk_2 = n - 2;
  char line[200];
  std::snprintf(line, sizeof line,
                "The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be empty in "
                "your data file\n",
                static_cast<int>(n - 1), static_cast<int>(n - 2));
  m_prog_api_p->EvtLogPost(line);
  m_ResStartBlk = m_dev_blocks - n_bad - 2;
  m_prog_api_p->SectorSelectSet(1, n - 1, 1);
  m_prog_api_p->SectorSelectSet(1, n - 2, 1);
  m_prog_api_p->SectorSelectCommit();
  return true;
}

bool BBMgr_VQ_QIFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  BlockNumTranslate_Skip(m_ResStartBlk, m_Map_PhyBlk_2, m_ResStartBlk);
  BlockNumTranslate_Skip(m_ResStartBlk + 1, m_Map_PhyBlk_1, m_ResStartBlk);
  dbgprintf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_1[0], m_Map_PhyBlk_1[1],
            m_Map_PhyBlk_1[2], m_Map_PhyBlk_1[3]);
  dbgprintf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_2[0], m_Map_PhyBlk_2[1],
            m_Map_PhyBlk_2[2], m_Map_PhyBlk_2[3]);
  for (uint32_t d = 0; d < kDuts; ++d) MapPagesBuild(d);
  return false;
}

void BBMgr_VQ_QIFFS::MapPagesBuild(uint32_t d) {
  uint8_t* page = m_MapPage_2_p[d];
  const uint8_t header[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
  QiFFSMapBlock::Start(page, header, m_blk_bad_max + 2);
  const uint32_t slots = m_blk_bad_max + 2;
  uint32_t table[kQiffsSlots + 2];
  const uint32_t maps[2] = {m_Map_PhyBlk_1[d], m_Map_PhyBlk_2[d]};
  QiFFSMapBlock::RegionMap(m_bad_blk_list[d], m_bad_blk_cnt[d], m_dev_blocks, m_ResStartBlk, 0, maps, 2, table);
  for (uint32_t i = 0; i < slots; ++i) QiFFSMapBlock::SlotSet(page, i, table[i]);
  QiFFSMapBlock::Finish(page);
  std::memcpy(m_MapPage_1_p[d], page, kQiffsMapBytes);
  m_MapPage_1_p[d][4] = 0x00;
  StoreLE32(m_MapPage_1_p[d] + 508, LoadLE32(page + 508) - 1);
}

void BBMgr_VQ_QIFFS::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = QiFFSMapBlock::Replaced(m_bad_blk_list[d], m_bad_blk_cnt[d], logical);
    if (logical == m_MapLogBlk_1) phys[d] = m_Map_PhyBlk_1[d];
    if (logical == m_MapLogBlk_2) phys[d] = m_Map_PhyBlk_2[d];
  }
}

void BBMgr_VQ_QIFFS::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (page != 0 || (block != m_MapLogBlk_1 && block != m_MapLogBlk_2)) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = block == m_MapLogBlk_1 ? m_MapPage_1_p[d] : m_MapPage_2_p[d];
}

BB_SCHEME_MODULE(214, "MTK_MTD_MP", BBMgr_VQ_QIFFS::Construct)
