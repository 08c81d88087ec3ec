#include "BBMgr_Skip_QD_BBT_MPF.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "QmpFamily.h"
#include "ose/dbgprintf.h"

BBMgr_QD_BBT_MPF::BBMgr_QD_BBT_MPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_QD_BBT(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_QD_BBT_MPF::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_QD_BBT_MPF>(params); }

BBMgr_QD_BBT_MPF::~BBMgr_QD_BBT_MPF() { dbgprintf("BBMgr_QD_BBT_MPF: dtor\n"); }

bool BBMgr_QD_BBT_MPF::Initialize() {
  BadBlockMgr::Initialize();
  QmpReadPartitions(*this, m_parts, kQmpFixedNames, THIS_MODULE);
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", static_cast<int>(n + 1));
    SFValueGetPrivate(name, &m_part_attribute[n], __LINE__, THIS_MODULE);
  }
  QmpValidateAnyOrder(*this, m_parts, kQmpFixedNames, THIS_MODULE);
  m_block_map.Allocate(m_prog_api_p, m_dev_blocks, 0xFF);
  QmpSelectDataRanges(*this, m_parts);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 1, 1);
  m_prog_api_p->SectorSelectSet(1, m_dev_blocks - 2, 1);
  m_prog_api_p->SectorSelectCommit();
  WorkSpaceAttach();
  return true;
}

void BBMgr_QD_BBT_MPF::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                   ImagePageInfo& info) {
  const uint32_t top = m_dev_blocks - 1;
  if (page < 2 && (block == top || block == top - 1)) return BBMgr_QD_BBT::PageDataGet(block, page, mode, data, info);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block >= m_dev_blocks) return;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t phys = m_block_map[d][block];
    const bool table = block < top - 1 && (phys == m_block_map[d][top] || phys == m_block_map[d][top - 1]);
    if (phys != kQmpNone && !table) continue;
    mode = DATA_MODE_SET;
    data[d] = nullptr;
  }
}

bool BBMgr_QD_BBT_MPF::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  uint32_t* const maps[kDuts] = {m_block_map[0], m_block_map[1], m_block_map[2], m_block_map[3]};
  QmpMapBlocks(*this, m_parts, maps, kQmpShortageDut, THIS_MODULE);
  TablePairMap();
  return false;
}

BB_SCHEME_MODULE(244, "Skip_QD_BBT_MPF", BBMgr_QD_BBT_MPF::Construct)
