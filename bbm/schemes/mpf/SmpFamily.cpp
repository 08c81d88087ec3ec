#include "SmpFamily.h"

#include <cstdio>
#include <cstdlib>

#include "ErrorCodes.h"
#include "QmpFamily.h"
#include "SpecialBBmarkRule.h"
#include "ose/dbgprintf.h"

BBMgr_SmpFamily::BBMgr_SmpFamily(const SmpSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS),
      m_main_bytes(m_page_size * m_dev_word_size),
      m_spare_bytes(m_spare_size * m_dev_word_size),
      m_page_bytes(m_main_bytes + m_spare_bytes),
      m_desc(desc),
      m_module(module) {}

BBMgr_SmpFamily::~BBMgr_SmpFamily() {
  dbgprintf("%s", m_desc.dtor_trace);
  QmpFreeMaps(m_prog_api_p, m_block_map);
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

QmpPartitionTable BBMgr_SmpFamily::Table() {
  QmpPartitionTable table;
  table.count = m_part_number;
  table.start = m_part_start;
  table.end = m_part_end;
  table.length = m_part_length;
  table.size = m_part_size;
  for (uint32_t d = 0; d < kDuts; ++d) table.bad_cnt[d] = m_part_bad_cnt[d];
  return table;
}

void BBMgr_SmpFamily::Refuse(const char* kind, uint32_t number) {
  char message[96];
  if (kind)
    std::snprintf(message, sizeof message, "Invalid partition setting: SMP Partition %d %s", static_cast<int>(number),
                  kind);
  else
    std::snprintf(message, sizeof message, "Invalid partition setting: %s", kNumberName);
  m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, message);
  std::abort();
}

void BBMgr_SmpFamily::PartitionsRead() {
  SFValueGetPrivate(m_part_number_name, &m_part_number, __LINE__, m_module);
  if (m_part_number > m_desc.partitions || (m_desc.omap_boot && m_part_number == 0)) Refuse(nullptr, 0);
  const uint32_t pages = m_pages_per_blk ? m_pages_per_blk : 1;
  for (uint32_t n = 0; n < m_part_number; ++n) {
    uint32_t value[3] = {};
    const char* kinds[3] = {"Start", "End", "Length"};
    for (uint32_t k = 0; k < 3; ++k) {
      char name[48];
      std::snprintf(name, sizeof name, "SMP Partition %d %s", static_cast<int>(n + 1), kinds[k]);
      SFValueGetPrivate(name, &value[k], __LINE__, m_module);
    }
    // Page addresses: the last block holds the End page; the Length rounds up.
    m_part_start[n] = value[0] / pages;
    m_part_end[n] = value[1] / pages;
    m_part_length[n] = static_cast<uint32_t>((uint64_t{value[2]} + pages - 1) / pages);
    m_part_size[n] = m_part_end[n] - m_part_start[n] + 1;
    if (m_part_end[n] > m_dev_blocks)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Partition End Address exceeds device size.");
  }
}

void BBMgr_SmpFamily::PartitionsValidate() {
  for (uint32_t n = 0; n < m_part_number; ++n) {
    const int64_t size = int64_t{m_part_end[n]} - m_part_start[n] + 1;
    if (size <= 0) Refuse("End", n + 1);
    // The boot area's Length is replaced by its size less one.
    const int64_t length = m_desc.omap_boot && n == 0 ? size - 1 : m_part_length[n];
    if (length > size) Refuse("Length", n + 1);
    for (uint32_t m = 0; m < n; ++m) {
      if (m_part_start[n] <= m_part_end[m] && m_part_start[m] <= m_part_end[n]) Refuse("Start", n + 1);
    }
  }
}

void BBMgr_SmpFamily::Select() {
  uint32_t lowest = 0;
  if (m_desc.omap_boot) {
    for (uint32_t b = m_part_start[0]; b < m_part_end[0]; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
    m_prog_api_p->SectorSelectSet(1, m_part_end[0], 0);
    m_part_length[0] = m_part_size[0] - 1;
    lowest = 1;
  }
  for (uint32_t n = m_part_number; n-- > lowest;) {
    m_part_reserve[n] = m_part_size[n] - m_part_length[n];
    const uint64_t first_reserve = uint64_t{m_part_start[n]} + m_part_length[n];
    for (uint64_t b = uint64_t{m_part_end[n]} + 1; b-- > first_reserve;)
      if (b < m_dev_blocks) m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
  }
  for (uint32_t b = 0; b < m_dev_blocks; ++b) {
    bool inside = false;
    for (uint32_t n = 0; n < m_part_number && !inside; ++n) inside = m_part_start[n] <= b && b <= m_part_end[n];
    if (!inside) m_prog_api_p->SectorSelectSet(1, b, 0);
  }
  m_prog_api_p->SectorSelectCommit();
}

bool BBMgr_SmpFamily::Initialize() {
  BadBlockMgr::Initialize();
  SettingsRead();
  PartitionsRead();
  PartitionsValidate();
  // The rest of the settings, checked before anything is withdrawn.
  SpecialBBmarkRule rule;
  const bool build_table = m_desc.mark_table && !m_special_bbmark;
  if (build_table) {
    rule = QmpMarkRuleRead(*this, kMarkEntries);
    if (!SpecialBBmarkRuleOffsetFits(rule))
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, kSpecialBBmarkOffsetMessage);
  }
  uint32_t space_bytes = 0;
  if (m_desc.omap_boot) {
    void* space = nullptr;
    space_bytes = m_prog_api_p->WorkSpaceGet(&space);
    m_workspace_p = static_cast<uint8_t*>(space);
    if (!m_workspace_p || space_bytes < uint64_t{m_page_bytes} * m_pages_per_blk)
      m_prog_api_p->ExceptionThrow(ERR_WORKSPACE, __LINE__, m_module,
                                   "Work Space not large enough, check Database !!!");
  }
  Select();
  QmpAllocateMaps(*this, m_block_map, m_module);
  if (build_table) SpecialBBmarkRuleBuild(m_prog_api_p, m_special_bbmark, rule, m_module);
  if (m_desc.omap_boot) m_prog_api_p->ImageBufGet(0, &m_workspace_p, m_page_bytes * m_pages_per_blk);
  return true;
}

void BBMgr_SmpFamily::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, m_module);
}

void BBMgr_SmpFamily::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
  if (!m_desc.omap_boot || block > m_part_end[0] || page >= m_pages_per_blk) return;
  // Every block of the boot area carries the image's first block.
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (data[d]) data[d] = m_workspace_p + page * m_page_sz_bytes;
}

bool BBMgr_SmpFamily::BadBlocksReadNotify() {
  const bool stop = BBMgr_Skip::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_SmpFamily::MapBlocks() {
  const auto walk = [](std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad,
                       const void* self) { static_cast<const BBMgr_SmpFamily*>(self)->Walk(map, range, bad); };
  QmpMapTable(*this, Table(), m_block_map, kQmpShortageDut, m_module, nullptr, walk, this);
}
