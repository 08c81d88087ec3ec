#include "BBMgr_WrenfieldSkipType.h"

#include <algorithm>
#include <span>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "QmpPartitions.h"
#include "Raise.h"
#include "SkipSupport.h"
#include "ose/dbgprintf.h"

BBMgr_WrenfieldSkipType::BBMgr_WrenfieldSkipType(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_WrenfieldSkipType: construct\n");
}

BadBlockMgr* BBMgr_WrenfieldSkipType::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_WrenfieldSkipType>(params);
}

BBMgr_WrenfieldSkipType::~BBMgr_WrenfieldSkipType() {
  dbgprintf("BBMgr_WrenfieldSkipType: dtor\n");
  QmpFreeMaps(m_prog_api_p, m_block_map);
}

bool BBMgr_WrenfieldSkipType::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", ModuleBuildTime());
  BadBlockMgr::Initialize();
  m_part_start[0] = 0;
  m_part_end[0] = kFsStart - 1;
  m_part_length[0] = m_part_maxBB[0] = kBootBlocks;
  m_part_start[1] = kFsStart;
  m_part_end[1] = m_dev_blocks - 1;
  m_part_length[1] = m_dev_blocks - m_blk_bad_max - kFsStart;
  m_part_maxBB[1] = m_blk_bad_max;
  m_prog_api_p->SFValueGet(kLengthName, &m_part_length[1]);
  // The selection below would reach past the device.
  if (m_dev_blocks < kFsStart || m_part_length[1] > m_part_end[1] - m_part_start[1] + 1)
    HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: %s", kLengthName);
  const uint32_t spare = m_part_end[1] - m_part_start[1] - m_part_length[1] + 1;
  if (spare < 20) m_part_maxBB[1] = spare;

  // Image block 4 is the file system's first: its data ends at Start + Length - 5.
  const uint32_t data_end = m_part_start[1] + m_part_length[1] - kBootBlocks;
  for (uint32_t b = 0; b < data_end; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
  for (uint32_t b = data_end; b <= m_part_end[1]; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  QmpAllocateMaps(*this, m_block_map, THIS_MODULE);
  if (m_bus_width == 16)
    m_prog_api_p->EvtLogPost(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");
  return true;
}

bool BBMgr_WrenfieldSkipType::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  MapBlocks();
  return false;
}

void BBMgr_WrenfieldSkipType::MapBlocks() {
  m_data_short = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_block_map[d]) continue;
    const std::span<const uint32_t> bad = QmpMapClear(*this, d, m_block_map[d]);
    const std::span<uint32_t> map(m_block_map[d], m_dev_blocks);
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t start = m_part_start[i];
      const uint32_t end = m_part_end[i];
      m_part_bad_cnt[d][i] = static_cast<uint32_t>(
          std::count_if(bad.begin(), bad.end(), [&](uint32_t b) { return start <= b && b <= end; }));
      QmpShortageCheck(*this, d, i, m_part_bad_cnt[d][i], m_part_maxBB[i],
                       "Not enough blocks in partition %d on skt %d \n");
      if (end >= m_dev_blocks) ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: endPart < m_dev_blocks");
      const uint32_t first = i == 0 ? start : start - kBootBlocks;
      if (static_cast<int32_t>(first) < 0)
        ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: logBlock >= 0");
      // The file system's walk writes over the boot walk's entries from image block 4.
      QmpWalk(map, {first, start, end, m_part_length[i]}, bad);
      for (uint32_t k = first; k < first + m_part_length[i] && k < m_dev_blocks; ++k)
        m_data_short = m_data_short || map[k] == kQmpNone;
    }
  }
}

void BBMgr_WrenfieldSkipType::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, THIS_MODULE);
}

void BBMgr_WrenfieldSkipType::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                          ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}

BB_SCHEME_MODULE(203, "Mixed style Multiple Partition", BBMgr_WrenfieldSkipType::Construct)
