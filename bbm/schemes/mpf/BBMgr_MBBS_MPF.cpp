#include "BBMgr_MBBS_MPF.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "QmpFamily.h"
#include "Raise.h"
#include "SpecialBBmarkRule.h"
#include "ose/dbgprintf.h"

BBMgr_MBBS_MPF::BBMgr_MBBS_MPF(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MBBS_MPF::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MBBS_MPF>(params); }

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() {
  dbgprintf("BBMgr_MBBS_MPF: dtor\n");
  QmpFreeMaps(m_prog_api_p, m_block_map);
  m_bad_flags.Release();
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

void BBMgr_MBBS_MPF::PartitionsRead() {
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    char name[48];
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t size = 0;
    bool found = false;
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Start", static_cast<int>(n));
    if (m_prog_api_p->SFValueGet(name, &start)) {
      std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Length", static_cast<int>(n));
      if (m_prog_api_p->SFValueGet(name, &length)) {
        std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Size", static_cast<int>(n));
        found = m_prog_api_p->SFValueGet(name, &size);
      }
    }
    if (!found) start = length = size = kQmpNone;
    m_parts.m_part_start[n] = start;
    m_parts.m_part_length[n] = length;
    m_parts.m_part_size[n] = size;
    m_parts.m_part_end[n] = found ? start + size - 1 : kQmpNone;
    if (!found) continue;
    if (length > size) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition size too small for data.");
    if (n > 0 && start < m_parts.m_part_start[n - 1] + m_parts.m_part_size[n - 1])
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition overlap.");
  }
}

bool BBMgr_MBBS_MPF::Initialize() {
  BBMgr_Qualcomm::Initialize();
  PartitionsRead();
  for (uint32_t j = 0; j < 2; ++j) {
    char name[40];
    m_bbs_last[j] = j;
    std::snprintf(name, sizeof name, "ALG_MBBS: BBS %d partition", static_cast<int>(j));
    m_prog_api_p->SFValueGet(name, &m_bbs_last[j]);
  }
  // The first two groups take each partition's blocks as they stand: all must be there.
  if (m_bbs_last[0] >= kQmpPartitions || m_bbs_last[1] >= kQmpPartitions || m_bbs_last[1] < m_bbs_last[0])
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBS Partition index error.");
  for (uint32_t n = 0; n <= m_bbs_last[1]; ++n) {
    if (!IsPartitionUsed(n)) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBS Partition index error.");
    if (n > m_bbs_last[0] && m_parts.m_part_size[n] % 2)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBS 2 must be aligned to 2.");
  }
  // The mark settings too are checked before anything is withdrawn.
  const bool build_table = !m_special_bbmark;
  SpecialBBmarkRule rule;
  if (build_table) rule = QmpMarkRuleRead(*this, m_spare_size * m_dev_word_size);
  if (build_table && !SpecialBBmarkRuleOffsetFits(rule))
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kSpecialBBmarkOffsetMessage);
  m_prog_api_p->SectorSelectCommit();
  QmpWithdraw(*this, m_parts, QmpCommit::kEachPartition);
  QmpAllocateMaps(*this, m_block_map, THIS_MODULE);
  m_bad_flags.Allocate(m_prog_api_p, m_dev_blocks, 0);
  if (build_table) SpecialBBmarkRuleBuild(m_prog_api_p, m_special_bbmark, rule, THIS_MODULE);
  return true;
}

void BBMgr_MBBS_MPF::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, THIS_MODULE);
  // A block the first two groups leave out stays where it is: reads and checks go to a
  // block of the device, and the page data gives it nothing.
  if (!InPlaceGroups(logical)) return;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (phys[d] == kQmpNone) phys[d] = logical;
}

bool BBMgr_MBBS_MPF::InPlaceGroups(uint32_t block) const {
  for (uint32_t n = 0; n <= m_bbs_last[1] && n < kQmpPartitions; ++n)
    if (IsPartitionUsed(n) && m_parts.m_part_start[n] <= block && block <= m_parts.m_part_end[n]) return true;
  return false;
}

void BBMgr_MBBS_MPF::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}

bool BBMgr_MBBS_MPF::BadBlocksReadNotify() {
  const bool stop = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_MBBS_MPF::Short(uint32_t dut, uint32_t n) { QmpShortageCheck(*this, dut, n, 1, 0, kQmpShortageSkt); }

void BBMgr_MBBS_MPF::MapBlocks() {
  MapBlocks_Branch3(m_bbs_last[1] + 1);
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* flags = m_bad_flags[d];
    if (!flags || !m_block_map[d]) continue;
    std::memset(flags, 0, m_dev_blocks);
    uint32_t* listed = nullptr;
    const uint32_t count = GetBadBlockTable(d, &listed);
    for (uint32_t i = 0; i < count; ++i)
      if (listed[i] < m_dev_blocks) flags[listed[i]] = 1;
    MapBlocks_Branch1(d, 0, m_bbs_last[0]);
    MapBlocks_Branch2(d, m_bbs_last[0] + 1, m_bbs_last[1]);
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch1(uint32_t dut, uint32_t first, uint32_t last) {
  const uint8_t* flags = m_bad_flags[dut];
  uint32_t* map = m_block_map[dut];
  for (uint32_t n = first; n <= last && n < kQmpPartitions; ++n) {
    bool good = false;
    const uint64_t end = uint64_t{m_parts.m_part_start[n]} + m_parts.m_part_size[n];
    for (uint64_t b = m_parts.m_part_start[n]; b < end && b < m_dev_blocks; ++b) {
      if (flags[b]) continue;
      map[b] = static_cast<uint32_t>(b);
      good = true;
    }
    if (!good) return Short(dut, n);
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch2(uint32_t dut, uint32_t first, uint32_t last) {
  const uint8_t* flags = m_bad_flags[dut];
  uint32_t* map = m_block_map[dut];
  for (uint32_t n = first; n <= last && n < kQmpPartitions; ++n) {
    bool good = false;
    const uint64_t end = uint64_t{m_parts.m_part_start[n]} + m_parts.m_part_size[n];
    // Never a block past the partition's end, nor past the device.
    for (uint64_t b = m_parts.m_part_start[n]; b + 1 < end && b + 1 < m_dev_blocks; b += 2) {
      if (flags[b] || flags[b + 1]) continue;
      map[b] = static_cast<uint32_t>(b);
      map[b + 1] = static_cast<uint32_t>(b + 1);
      good = true;
    }
    if (!good) return Short(dut, n);
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(uint32_t first) {
  // The third group alone: the partitions below it are the first two groups'.
  uint32_t start[kQmpPartitions];
  QmpPartitionTable table = QmpTableOf(m_parts);
  for (uint32_t n = 0; n < kQmpPartitions; ++n) start[n] = n < first ? kQmpNone : m_parts.m_part_start[n];
  table.start = start;
  QmpMapTable(*this, table, m_block_map, kQmpShortageSkt, THIS_MODULE);
}

BB_SCHEME_MODULE(243, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF::Construct)
