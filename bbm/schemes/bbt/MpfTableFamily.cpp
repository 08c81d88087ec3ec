#include "MpfTableFamily.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "SpecialBBmarkRule.h"
#include "ose/dbgprintf.h"

namespace {

constexpr const char* kNoMemory = "Malloc is not successful.";
constexpr uint32_t kMarkEntries = 64;
// The buffers: four table pages and one erased page.
constexpr uint32_t kPageBuffers = BadBlockMgr::kDuts + 1;

bool Listed(std::span<const uint32_t> bad, int64_t block) {
  return block >= 0 && std::find(bad.begin(), bad.end(), static_cast<uint32_t>(block)) != bad.end();
}

int Socket(uint32_t dut) { return static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)); }

BBMgr_MpfTableFamily& Family(BadBlockMgr& scheme) { return static_cast<BBMgr_MpfTableFamily&>(scheme); }

// Selects (or deselects) logical block for erase and program, then commits.
void SelectForErasePro(BadBlockMgr& scheme, uint32_t block, uint32_t on) {
  scheme.m_prog_api_p->SectorSelectSet(0, block, on);
  scheme.m_prog_api_p->SectorSelectSet(1, block, on);
  scheme.m_prog_api_p->SectorSelectCommit();
}

}  // namespace

BBMgr_MpfTableFamily::BBMgr_MpfTableFamily(const MpfTableDesc& desc, const LinBBTReadRule& rule,
                                           BB_SCHEME_CTOR_PARAMS)
    : BBMgr_LinBBTReading(rule, BB_SCHEME_CTOR_ARGS), m_desc(desc) {}

BBMgr_MpfTableFamily::~BBMgr_MpfTableFamily() { SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark); }

bool BBMgr_MpfTableFamily::Initialize() {
  if (m_desc.bbt_setting) m_prog_api_p->SFValueGet("BBT Enabled", &m_bbt_enabled);
  if (m_desc.debug_setting) {
    m_debug_level = m_desc.debug_default;
    m_prog_api_p->SFValueGet("Debug Messages in Eventlog", &m_debug_level);
  }
  SettingsRead();
  BBMgr_Qualcomm::Initialize();
  m_page_area.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * kPageBuffers, 0xFF, kNoMemory, __LINE__,
                       m_desc.module);
  QmpReadPartitions(*this, m_parts, kQmpFixedNames, m_desc.module);
  PartitionsCheck();

  uint32_t count = 0;
  for (uint32_t n = 0; n < kQmpPartitions; ++n)
    if (IsPartitionUsed(n)) count = n + 1;
  // Without a used partition the unchecked schemes keep the count they had.
  if (count || m_desc.checks == MpfChecks::kUsedEnd) m_part_count = count;
  if (m_desc.no_room_message && m_part_count &&
      int64_t{m_parts.m_part_end[m_part_count - 1]} > int64_t{m_dev_blocks} - 5)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_desc.module, m_desc.no_room_message);
  if (m_desc.format && !LinBBTFormatFits(*this, *m_desc.format))
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_desc.module, kImxGeometryMessage);

  BlocksSelect();
  if (!m_map_area.Get()) {
    // The maps, then the no-data marks.
    m_map_area.Allocate(m_prog_api_p, uint64_t{m_dev_blocks} * (sizeof(uint32_t) + 1) * kDuts, 0xFF, kNoMemory,
                        __LINE__, m_desc.module);
    for (uint32_t d = 0; d < kDuts; ++d) {
      m_block_map[d] = reinterpret_cast<uint32_t*>(m_map_area.Get()) + std::size_t{m_dev_blocks} * d;
      m_no_data[d] = m_map_area.Get() + std::size_t{m_dev_blocks} * (sizeof(uint32_t) * kDuts + d);
    }
  }
  if (!m_special_bbmark) MarkTableBuild();
  return true;
}

void BBMgr_MpfTableFamily::PartitionsCheck() {
  const auto refuse = [this](uint16_t line, const char* message) {
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, line, m_desc.module, message);
  };
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    const uint32_t start = m_parts.m_part_start[n];
    const uint32_t end = m_parts.m_part_end[n];
    const bool after_previous = n == 0 || start > m_parts.m_part_end[n - 1];
    if (m_desc.checks == MpfChecks::kUsedEnd) {
      if (end == kQmpNone) continue;
      if (end > m_dev_blocks || (end == m_dev_blocks && !m_desc.end_at_device_passes))
        refuse(__LINE__, "Partition End Address exceeds device size.");
      if (end < start) refuse(__LINE__, "Partition Start address exceeds end address.");
      if (m_parts.m_part_length[n] > m_parts.m_part_size[n]) refuse(__LINE__, m_desc.length_message);
      if (!after_previous) refuse(__LINE__, "Partition overlap.");
    } else {
      if (end < start) refuse(__LINE__, "Partition Start address exceeds end address.");
      if (start != kQmpNone && !after_previous) refuse(__LINE__, "Partition overlap.");
    }
  }
}

void BBMgr_MpfTableFamily::BlocksSelect() {
  const int64_t blocks = m_dev_blocks;
  const auto select = [this, blocks](int64_t from, int64_t to) {
    for (int64_t b = std::max<int64_t>(from, 0); b <= to && b < blocks; ++b)
      m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(b), 1);
  };
  for (uint32_t b = 0; b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  const uint32_t last = m_part_count - 1;
  for (uint32_t n = 0; n < m_part_count && n < kQmpPartitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const int64_t start = m_parts.m_part_start[n];
    const int64_t end = m_parts.m_part_end[n];
    const int64_t length = m_parts.m_part_length[n];
    if (TableAreaOn() && n == last && m_desc.area == MpfTableArea::kLastPartitionTop)
      select(end - length + 1, end);
    else if (TableAreaOn() && n == last && m_desc.area == MpfTableArea::kLastPartitionFour)
      select(end - 3, end);
    else
      select(start, start + length - 1);
  }
  if (m_desc.area == MpfTableArea::kLastFourBlocks) select(blocks - 2, blocks - 1);
  m_prog_api_p->SectorSelectCommit();
}

void BBMgr_MpfTableFamily::MarkTableBuild() {
  const uint32_t bus_bytes = m_bus_width == 8 ? 1 : m_bus_width == 16 ? 2 : 0;
  if (!m_desc.imx25_marks) {
    SpecialBBmarkRule rule;
    rule.entries = kMarkEntries;
    rule.bus_bytes = bus_bytes;
    rule.main_words = m_page_size;
    rule.byte_mark_at_5_only = true;
    rule.width_message = m_desc.width_message;
    m_prog_api_p->SFValueGet("Special BB Mark Valid", &rule.valid);
    m_prog_api_p->SFValueGet("Bad Block Marker Offset", &rule.offset);
    m_prog_api_p->SFValueGet("Bad Block Mark Masks", &rule.masks);
    SpecialBBmarkRuleBuild(m_prog_api_p, m_special_bbmark, rule, m_desc.module);
    return;
  }
  if (!bus_bytes) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_desc.module, m_desc.width_message);
  const uint32_t fixed = bus_bytes == 1 && m_page_size == 512 ? 5 : 0;
  uint32_t offset = fixed;
  m_prog_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m_special_bbmark = SpecialBBmarkTableBuild(m_prog_api_p, kMarkEntries);
  const uint16_t code = bus_bytes == 1 ? 3 : 1;
  SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, fixed, code, __LINE__, m_desc.module,
                        kSpecialBBmarkOffsetMessage);
  SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, bus_bytes == 1 ? offset : offset / 2, code, __LINE__,
                        m_desc.module, kSpecialBBmarkOffsetMessage);
}

void BBMgr_MpfTableFamily::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical > m_dev_blocks - 1 || !m_map_area.Get())
    m_prog_api_p->ExceptionThrow(ERR_CONFIG, __LINE__, m_desc.module, "Wrong Block # Passed In");
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_block_map[d][logical];
}

void BBMgr_MpfTableFamily::DebugReread() {
  if (m_desc.debug_reread) m_prog_api_p->SFValueGet("Debug Messages in Eventlog", &m_debug_level);
}

void BBMgr_MpfTableFamily::MapBlocks() {
  DebugReread();
  const uint32_t last = m_part_count - 1;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t* map = m_block_map[d];
    for (uint32_t b = 0; b < m_dev_blocks; ++b) map[b] = b;
    std::memset(m_no_data[d], 0, m_dev_blocks);
    uint32_t* listed = nullptr;
    const uint32_t listed_count = GetBadBlockTable(d, &listed);
    const std::span<const uint32_t> list(listed, listed_count);
    for (uint32_t& count : m_parts.m_part_bad_cnt[d]) count = 0;
    for (uint32_t n = 0; n < m_part_count && n < kQmpPartitions; ++n) {
      if (!IsPartitionUsed(n)) continue;
      const uint32_t start = m_parts.m_part_start[n];
      const uint32_t end = m_parts.m_part_end[n];
      const uint32_t count = static_cast<uint32_t>(
          std::count_if(list.begin(), list.end(), [&](uint32_t b) { return start <= b && b <= end; }));
      m_parts.m_part_bad_cnt[d][n] = count;
      QmpShortageCheck(*this, d, n, count, m_parts.m_part_size[n] - m_parts.m_part_length[n],
                       m_desc.shortage_format);
      if (TableAreaOn() && n == last && m_desc.area != MpfTableArea::kLastFourBlocks) {
        TableAreaMap(d, n, list);
        continue;
      }
      if (end >= m_dev_blocks) ExcErrorMsg(ERR_ASSERT, __LINE__, m_desc.module, m_desc.end_assert);
      if (static_cast<int32_t>(start) < 0) ExcErrorMsg(ERR_ASSERT, __LINE__, m_desc.module, "assert failed: logBlock>=0");
      std::fill(map + start, map + end + 1, kQmpNone);
      QmpWalk({map, m_dev_blocks}, {start, start, end, m_parts.m_part_length[n]}, list);
    }
    if (m_desc.area == MpfTableArea::kLastFourBlocks) TableBlocksPlace(d, list);
    MpfNoBlockToOwnNumber(map, m_no_data[d], m_dev_blocks);
  }
}

void MpfNoBlockToOwnNumber(uint32_t* map, uint8_t* no_data, uint32_t blocks) {
  for (uint32_t b = 0; b < blocks; ++b)
    if (map[b] == kQmpNone) {
      map[b] = b;
      no_data[b] = 1;
    }
}

void BBMgr_MpfTableFamily::TableAreaMap(uint32_t dut, uint32_t n, std::span<const uint32_t> bad) {
  uint32_t* map = m_block_map[dut];
  const int64_t start = m_parts.m_part_start[n];
  const int64_t end = std::min<int64_t>(m_parts.m_part_end[n], int64_t{m_dev_blocks} - 1);
  const uint32_t count = m_parts.m_part_bad_cnt[dut][n];
  // The logical blocks the area places, and where.
  uint32_t logical[4] = {};
  int64_t physical[4] = {};
  uint32_t placed = 0;
  bool failed = false;
  if (m_desc.area == MpfTableArea::kLastPartitionFour) {
    int64_t phys = int64_t{m_dev_blocks} - 1;
    for (uint32_t i = 0; i < 4; ++i) {
      const int64_t block = int64_t{m_dev_blocks} - 1 - i;
      if (block < start) break;
      while (phys >= 0 && Listed(bad, phys)) --phys;
      if (phys < 0) break;
      if (phys != block)
        dbgprintf("Mapped socket: %d  BB/PP-table %d blocks to: %d \n", Socket(dut), static_cast<int>(block),
                  static_cast<int>(phys));
      failed = failed || block - phys > 4;
      logical[placed] = static_cast<uint32_t>(block);
      physical[placed++] = phys--;
    }
    failed = failed || placed < 4;
  } else {
    int64_t phys = end;
    while (phys >= start && Listed(bad, phys)) --phys;
    failed = phys < start;
    if (!failed) {
      logical[0] = m_dev_blocks - 1;
      physical[placed++] = phys;
      if (phys != int64_t{m_dev_blocks} - 1)
        EvtLogPostF("Mapped socket: %d  BB/PP-table blocks to: %d ", Socket(dut), static_cast<int>(phys));
    } else {
      m_no_data[dut][m_dev_blocks - 1] = 1;
    }
  }
  if (failed) {
    EvtLogPostF(m_desc.too_many_format, static_cast<int>(count), static_cast<int>(n), Socket(dut));
    m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), count, 0x4444);
  }
  // No two logical blocks on one block, and nothing on a bad one.
  for (int64_t b = std::max<int64_t>(start, 0); b <= end; ++b) {
    const uint32_t* const placed_end = logical + placed;
    if (std::find(static_cast<const uint32_t*>(logical), placed_end, static_cast<uint32_t>(b)) != placed_end) continue;
    const bool taken = std::find(physical, physical + placed, b) != physical + placed;
    if (taken || Listed(bad, b)) m_no_data[dut][b] = 1;
  }
  for (uint32_t i = 0; i < placed; ++i) map[logical[i]] = static_cast<uint32_t>(physical[i]);
}

void BBMgr_MpfTableFamily::TableBlocksPlace(uint32_t dut, std::span<const uint32_t> bad) {
  uint32_t* map = m_block_map[dut];
  const int64_t n = m_dev_blocks;
  uint32_t placed = 0;
  uint32_t where[2] = {};
  for (int64_t b = n - 1; b >= n - 4 && b >= 0 && placed < 2; --b)
    if (!Listed(bad, b)) where[placed++] = static_cast<uint32_t>(b);
  for (uint32_t i = 0; i < 2 && int64_t{i} < n; ++i) {
    if (i < placed) map[n - 1 - i] = where[i];
    else m_no_data[dut][n - 1 - i] = 1;
  }
  if (placed == 2) {
    EvtLogPostF("SKT:%d BBT[0] mapped %d --> %d, BBT[1] mapped %d --> %d\n", Socket(dut), static_cast<int>(n - 1),
                static_cast<int>(where[0]), static_cast<int>(n - 2), static_cast<int>(where[1]));
    return;
  }
  EvtLogPostF("Too many bad (%d) blocks in BBTs reserved blocks on DUT%d", static_cast<int>(4 - placed), Socket(dut));
  m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 4 - placed, 0x5555);
}

bool BBMgr_MpfTableFamily::BadBlocksReadNotify() {
  if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
  MapBlocks();
  const bool listing = m_desc.listing == MpfTableDesc::kListAlways ||
                       (m_desc.listing == MpfTableDesc::kListAtDebug && m_debug_level != 0);
  if (!listing) return false;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = kDuts; d-- > 0;)
    if (active & (1u << d))
      for (uint32_t n = 0; n < m_part_count && n < kQmpPartitions; ++n) PrintPartitionTable(d, n);
  if (m_desc.list_mapped)
    for (uint32_t d = kDuts; d-- > 0;) PrintMappedBlocks(d);
  return false;
}

void BBMgr_MpfTableFamily::PrintPartitionTable(uint32_t dut, uint32_t n) {
  if (n == 0) EvtLogPostF("Skt P StartB EndB Size BB");
  if (!IsPartitionUsed(n)) return;
  EvtLogPostF("%3X %1X %4d %4d %4d %4d", static_cast<unsigned>(Socket(dut)), static_cast<unsigned>(n),
              static_cast<int>(m_parts.m_part_start[n]), static_cast<int>(m_parts.m_part_end[n]),
              static_cast<int>(m_parts.m_part_length[n]), static_cast<int>(m_parts.m_part_bad_cnt[dut][n]));
}

void BBMgr_MpfTableFamily::PrintMappedBlocks(uint32_t dut) {
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i) {
    const uint32_t b = m_bad_blk_list[dut][i].block;
    if (b >= m_dev_blocks) continue;
    const uint32_t to = m_block_map[dut][b];
    if (m_desc.mapped_not_used && to == b)
      EvtLogPostF("SKT:%d, Blocks mapped %d --> Not used", Socket(dut), static_cast<int>(b));
    else
      EvtLogPostF("SKT:%d, Blocks mapped %d --> %d", Socket(dut), static_cast<int>(b), static_cast<int>(to));
  }
}

uint32_t BBMgr_MpfTableFamily::GetPreProgBlock(uint32_t index, uint32_t phys[4]) {
  const uint32_t block = m_desc.pre_prog_count > 1 ? m_dev_blocks - 1 - index : m_dev_blocks - 1;
  BlockNumTranslate(block, phys);
  EvtLogPostF(m_desc.pre_prog_line, static_cast<int>(block));
  return block;
}

int BBMgr_MpfTableFamily::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  DebugReread();
  return BBMgr_LinBBTReading::BB_TableAnalyzeResult(index, pages);
}

void BBMgr_MpfTableFamily::ImagePage(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
  if (block >= m_dev_blocks || !m_map_area.Get()) return;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (m_no_data[d][block]) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    }
}

void BBMgr_MpfTableFamily::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                       ImagePageInfo& info) {
  ImagePage(block, page, mode, data, info);
  if (!m_desc.format || page != 0 || block < m_dev_blocks - 2 || block >= m_dev_blocks) return;
  if (m_bbt_enabled == 0 || m_desc.page_line_always)
    EvtLogPostF("PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", static_cast<int>(block), static_cast<int>(page),
                static_cast<int>(m_page_sz_bytes), static_cast<unsigned>(m_bbt_enabled));
  if (m_bbt_enabled != 0) return;
  TablePages(block, *m_desc.format, false, mode, data);
  for (uint32_t d = 0; d < kDuts && m_debug_level; ++d)
    if (data[d]) {
      EvtLogPostF("Added BB-TABLE in image.bin %d %d %x %x", static_cast<int>(block), static_cast<int>(page),
                  data[d][512], data[d][513]);
      break;
    }
}

void BBMgr_MpfTableFamily::BlankPages(DATA_MODE_E& mode, uint8_t* data[4]) {
  const bool gang = mode == DATA_MODE_GANG;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = gang || data[d] ? BlankPage() : nullptr;
}

void BBMgr_MpfTableFamily::TablePages(uint32_t block, const LinBBTFormat& format, bool all_duts, DATA_MODE_E& mode,
                                      uint8_t* data[4], const uint8_t* over) {
  const bool gang = mode == DATA_MODE_GANG;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* buf = PageBuf(d);
    const bool has_block = gang || data[d] != nullptr;
    if (all_duts || (active & (1u << d)))
      LinBBTPageBuild(*this, format, TableOf(block), d, buf, over);
    else
      std::memset(buf, 0xFF, m_page_sz_bytes);
    data[d] = has_block ? buf : nullptr;
  }
}

void MpfListedEnableAtDebug(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t) {
  if (!Family(scheme).m_debug_level) return;
  Family(scheme).EvtLogPostF("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.", Socket(dut),
                             static_cast<int>(block), index);
  SelectForErasePro(scheme, scheme.m_dev_blocks - 1, 1);
}

namespace {

void ByDebugLevel(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, const char* offset_text,
                  uint32_t offset) {
  const uint32_t level = Family(scheme).m_debug_level;
  if (!level) return;
  const bool enable = level > 1;
  char where[32] = "";
  if (offset_text) std::snprintf(where, sizeof where, offset_text, static_cast<unsigned>(offset));
  Family(scheme).EvtLogPostF("BBmark found: s:%d b:%d i:%d%s, %s Erase & Program for BBTABLE block.", Socket(dut),
                             static_cast<int>(block), index, where, enable ? "Enabling" : "Disabling");
  SelectForErasePro(scheme, scheme.m_dev_blocks - 1, enable ? 1 : 0);
}

}  // namespace

void MpfListedByDebugLevel(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset) {
  ByDebugLevel(scheme, dut, block, index, nullptr, offset);
}

void MpfListedByDebugLevelOffset(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset) {
  ByDebugLevel(scheme, dut, block, index, " ofst:%x", offset);
}

void MpfListedSelectPageBlock(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t) {
  SelectForErasePro(scheme, scheme.m_dev_blocks - LinBBT::kReadPages + static_cast<uint32_t>(index), 1);
  dbgprintf("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.\n", Socket(dut),
            static_cast<int>(block), index);
}
