#include "BBMgr_MTK_MTD_MP.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_MTK_MTD_MP: ctor\n");
}

BadBlockMgr* BBMgr_MTK_MTD_MP::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK_MTD_MP>(params); }

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { dbgprintf("BBMgr_MTK_MTD_MP: dtor\n"); }

bool BBMgr_MTK_MTD_MP::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_MTK_MTD_MP::Initialize()\n");
  // Main-area bytes only: the MTD sizes count no spare.
  const uint32_t block_bytes = m_mainarea_sz_bytes * m_pages_per_blk;
  for (uint32_t i = 0; i < kPartitions; ++i) {
    char name[48];
    uint32_t start = 0;
    uint32_t size = 0;
    std::snprintf(name, sizeof name, "Partition %d Physical Start", static_cast<int>(i));
    m_phys_start[i] = m_prog_api_p->SFValueGet(name, &start) && block_bytes ? start / block_bytes : kUnused;
    std::snprintf(name, sizeof name, "Partition %d Data Size", static_cast<int>(i));
    m_data_blocks[i] = m_prog_api_p->SFValueGet(name, &size) && block_bytes ? size / block_bytes : 0;
    m_data_start[i] = i == 0 ? 0 : m_data_start[i - 1] + m_data_blocks[i - 1];
    if (!IsPartitionUsed(i)) continue;
    char line[112];
    std::snprintf(line, sizeof line, "Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n",
                  static_cast<int>(i), static_cast<int>(m_phys_start[i]), static_cast<int>(m_data_start[i]),
                  static_cast<int>(m_data_blocks[i]));
    m_prog_api_p->EvtLogPost(line);
  }
  const uint32_t blocks = NumBlocksProgGet();
  for (uint32_t b = 0; b < blocks; ++b)
    if (m_prog_api_p->SectorSelectGet(1, b) && FindPartition(b) == kPartitions) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  m_prog_api_p->EvtLogPost("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
  m_prog_api_p->EvtLogPost("Please note FW >= 5.35.00 required!!!!\n");
  return true;
}

uint32_t BBMgr_MTK_MTD_MP::FindPartition(uint32_t block) const {
  for (uint32_t j = 0; j < kPartitions; ++j)
    if (IsPartitionUsed(j) && m_data_start[j] <= block &&
        uint64_t{block} < uint64_t{m_data_start[j]} + m_data_blocks[j])
      return j;
  return kPartitions;
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t j = FindPartition(logical);
  if (j == kPartitions) {
    dbgprintf("blk = #%d, doesn't belongs to any partition!\n", static_cast<int>(logical));
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  const uint64_t block = uint64_t{logical} - m_data_start[j] + m_phys_start[j];
  if (block >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  BlockNumTranslate_Skip(static_cast<uint32_t>(block), phys, 0);
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (phys[d] < m_dev_blocks) continue;
    dbgprintf("blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n", static_cast<int>(logical),
              static_cast<int>(d), static_cast<int>(phys[d]), static_cast<int>(m_dev_blocks));
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

BB_SCHEME_MODULE(213, "MTK_MTD_MP", BBMgr_MTK_MTD_MP::Construct)
