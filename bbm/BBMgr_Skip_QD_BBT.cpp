#include "BBMgr_Skip_QD_BBT.h"

#include <cstdio>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BBMgr_QD_BBT::BBMgr_QD_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS),
      m_main_bytes(m_page_size * m_dev_word_size),
      m_spare_bytes(m_spare_size * m_dev_word_size),
      m_page_bytes(m_main_bytes + m_spare_bytes),
      m_block_bytes(m_page_bytes * m_pages_per_blk),
      m_bbt(m_page_bytes, m_main_bytes) {
  // A block beyond one map page would have its state written past the page.
  if (m_page_size != 2048 || m_dev_blocks > m_bbt.MapBlocks())
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not supported NAND GEOMETRY ");
  m_bb_mark_offset = 48;
}

BadBlockMgr* BBMgr_QD_BBT::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_QD_BBT>(params); }

BBMgr_QD_BBT::~BBMgr_QD_BBT() { dbgprintf("BBMgr_QD_BBT: dtor\n"); }

bool BBMgr_QD_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_block_map.Allocate(m_prog_api_p, m_dev_blocks, 0xFF);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
  // Between the skip area and the pair no logical block has a physical one.
  for (uint32_t b = SkipArea(); b + 2 < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  WorkSpaceAttach();
  return true;
}

void BBMgr_QD_BBT::WorkSpaceAttach() {
  void* space = nullptr;
  const uint32_t bytes = m_prog_api_p->WorkSpaceGet(&space);
  if (bytes < m_bbt.AreaBytes()) {
    char message[100];
    std::snprintf(message, sizeof message, "%s", "Work Space not large enough, check Database !!!");
    HOST_RAISE(m_prog_api_p, ERR_WORKSPACE, message);
  }
  m_workspace_p = static_cast<uint8_t*>(space);
  m_bbt.Attach(m_workspace_p);
}

void BBMgr_QD_BBT::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_block_map[d][logical];
}

bool BBMgr_QD_BBT::OnTablePair(uint32_t dut, uint32_t logical) const {
  // Skip places ascend over good blocks and the pair is the top two of them.
  return logical < SkipArea() && m_block_map[dut][logical] >= m_block_map[dut][m_dev_blocks - 2] &&
         m_block_map[dut][m_dev_blocks - 2] != 0xFFFFFFFFu;
}

void BBMgr_QD_BBT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                               ImagePageInfo& info) {
  if (page < 2 && (block == m_dev_blocks - 1 || block == m_dev_blocks - 2)) {
    m_bbt.Hand(block == m_dev_blocks - 1 ? 0 : 1, page, mode, data);
    return;
  }
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  for (uint32_t d = 0; d < kDuts; ++d)
    if (OnTablePair(d, block)) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    }
}

void BBMgr_QD_BBT::TablePairMap() {
  for (uint32_t j : {m_dev_blocks - 1, m_dev_blocks - 2})
    for (uint32_t d = 0; d < kDuts; ++d) m_block_map[d][j] = SkipFromTop(d, j);
  for (uint32_t d = 0; d < kDuts; ++d) m_bbt.Build(d, m_bad_blk_list[d], m_bad_blk_cnt[d]);
}

void BBMgr_QD_BBT::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (uint32_t d = 0; d < kDuts; ++d) m_bbt.Prefill(d);
}

bool BBMgr_QD_BBT::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t k = 0; k < m_dev_blocks; ++k) m_block_map[d][k] = 0xFFFFFFFFu;
  SkipMapFill(*this, SkipArea(), [this](uint32_t i, const uint32_t phys[4]) {
    for (uint32_t d = 0; d < kDuts; ++d) m_block_map[d][i] = phys[d];
  });
  TablePairMap();

  bool refused = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (SkipArea() == 0 || !OnTablePair(d, SkipArea() - 1)) continue;
    char message[64];
    std::snprintf(message, sizeof message, "BBT blocks overlap image blocks on Skt%d", static_cast<int>(4 - d));
    m_prog_api_p->EvtLogPost(message);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) refused = true;
  }
  return refused;
}

BB_SCHEME_MODULE(227, "Skip_QD_BBT", BBMgr_QD_BBT::Construct)
