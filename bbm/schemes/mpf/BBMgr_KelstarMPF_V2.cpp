#include "BBMgr_KelstarMPF_V2.h"

#include <cstdio>

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kKelstarMPFV2{
    .dtor_trace = "BBMgr_KelstarMPF_V2: dtor\n", .shortage_format = kQmpShortageDut, .table = QmpMarkTable::kRule64};
static_assert(QmpSchemeDescValid(kKelstarMPFV2));

// The first four partitions have no valid page count.
constexpr uint32_t kFirstCounted = 4;

}  // namespace

BBMgr_KelstarMPF_V2::BBMgr_KelstarMPF_V2(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kKelstarMPFV2, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_KelstarMPF_V2::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_KelstarMPF_V2>(params);
}

void BBMgr_KelstarMPF_V2::PartitionSettingsRead() {
  m_part_count = 0;
  while (m_part_count < kQmpPartitions && IsPartitionUsed(m_part_count)) ++m_part_count;
  for (uint32_t n = kFirstCounted; n < m_part_count; ++n) {
    char name[48];
    std::snprintf(name, sizeof name, "QMP Partition %d validpagecnt", static_cast<int>(n + 1));
    SFValueGetPrivate(name, &m_part_valid_pages[n], __LINE__, m_module);
  }
}

void BBMgr_KelstarMPF_V2::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  for (uint32_t n = kFirstCounted; n < m_part_count; ++n) {
    const uint32_t length = m_parts.m_part_length[n];
    if (block != m_parts.m_part_start[n] + length - 1) continue;
    // The valid pages that fall into the last data block; the page of that index is
    // still programmed.
    const uint32_t valid = m_part_valid_pages[n] - (length - 1) * m_pages_per_blk;
    if (page > valid && page < m_pages_per_blk) {
      for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
      return;
    }
  }
  BBMgr_QmpFamily::PageDataGet(block, page, mode, data, info);
}

BB_SCHEME_MODULE(221, "Kelstar Multiple Partition V2 style", BBMgr_KelstarMPF_V2::Construct)
