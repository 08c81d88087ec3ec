#include "MtkFdm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "ProgAPI.h"
#include "ose/Heap.h"

namespace {

constexpr uint32_t kSectorBytes = 512;

}  // namespace

BBMgr_MtkFdm::BBMgr_MtkFdm(MTK_SPARE_FAMILY_E family, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS),
      m_spare{family, m_page_size, m_spare_size, m_dev_word_size},
      m_module(module) {}

BBMgr_MtkFdm::~BBMgr_MtkFdm() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_dwBlockMap[d]) m_prog_api_p->MemFree(m_dwBlockMap[d]);
    heap_free(m_page_buf[d]);
    heap_free(m_BadBlksInRegion[d]);
    m_dwBlockMap[d] = nullptr;
    m_page_buf[d] = nullptr;
    m_BadBlksInRegion[d] = nullptr;
  }
}

void BBMgr_MtkFdm::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t p = MapGet(d, logical);
    phys[d] = p == kUnset ? m_dev_blocks - 1 : p;
  }
}

void BBMgr_MtkFdm::PageSizeCheck() {
  if (m_mainarea_sz_bytes < kSectorBytes)
    m_prog_api_p->ExceptionThrow(ERR_CONFIG, __LINE__, m_module, "Page Size is not supported");
}

uint32_t* BBMgr_MtkFdm::HostWords(uint32_t count, uint8_t fill) {
  const uint64_t bytes = uint64_t{count ? count : 1} * 4;
  void* p = bytes <= 0xFFFFFFFFu ? m_prog_api_p->MemAlloc(static_cast<uint32_t>(bytes)) : nullptr;
  if (!p) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "No Enough Memory!");
  std::memset(p, fill, static_cast<size_t>(bytes));
  return static_cast<uint32_t*>(p);
}

uint8_t* BBMgr_MtkFdm::HeapBytes(uint32_t bytes, uint8_t fill) {
  void* p = heap_alloc(bytes ? bytes : 1);
  if (!p) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "No Enough Memory!");
  std::memset(p, fill, bytes ? bytes : 1);
  return static_cast<uint8_t*>(p);
}

uint32_t BBMgr_MtkFdm::ImageRead(uint32_t offset, uint8_t* buffer, uint32_t bytes) {
  std::memset(buffer, 0xFF, bytes);
  uint8_t* dest = buffer;
  return m_prog_api_p->ImageBufGet(offset, &dest, bytes);
}

void BBMgr_MtkFdm::SelectRange(uint32_t first, uint32_t end, bool selected) {
  if (end > m_dev_blocks) end = m_dev_blocks;
  for (uint32_t b = first; b < end; ++b) m_prog_api_p->SectorSelectSet(1, b, selected ? 1 : 0);
  m_prog_api_p->SectorSelectCommit();
}

void BBMgr_MtkFdm::SwapBuff(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

bool BBMgr_MtkFdm::Listed(uint32_t dut, uint32_t block) const { return ListedBetween(dut, block, block) != 0; }

uint32_t BBMgr_MtkFdm::GoodBlock(uint32_t dut, uint32_t from, uint32_t n) const {
  const uint64_t base = uint64_t{from} + n;
  uint64_t candidate = base;
  uint32_t counted = 0;
  while (candidate < m_dev_blocks) {
    const uint32_t k = ListedBetween(dut, from, static_cast<uint32_t>(candidate));
    if (k == counted) return static_cast<uint32_t>(candidate);
    counted = k;
    candidate = base + k;
  }
  return kUnset;
}

void BBMgr_MtkFdm::MapSet(uint32_t dut, uint32_t logical, uint32_t phys) {
  if (m_dwBlockMap[dut] && logical < m_dev_blocks && phys < m_dev_blocks) m_dwBlockMap[dut][logical] = phys;
}

void BBMgr_MtkFdm::SkipPlace(uint32_t dut, uint32_t first, uint32_t end, uint32_t first_n) {
  if (end > m_dev_blocks) end = m_dev_blocks;
  for (uint32_t l = first; l < end; ++l) MapSet(dut, l, GoodBlock(dut, 0, first_n + (l - first)));
}

uint32_t BBMgr_MtkFdm::BudgetPlace(uint32_t dut, uint32_t first, uint32_t count, uint32_t p) {
  for (uint32_t i = 0; i < count && p < m_dev_blocks; ++i) {
    while (p < m_dev_blocks && Listed(dut, p)) ++p;
    MapSet(dut, first + i, p);
    ++p;
  }
  return p;
}

void BBMgr_MtkFdm::BudgetChain(uint32_t dut, uint32_t first, uint32_t end, const uint32_t* start, const uint32_t* size,
                               const uint32_t* max) {
  for (uint32_t j = first ? first : 1; j < end; ++j) {
    const uint32_t budget = max[j - 1];
    const uint32_t from = budget ? MapGet(dut, start[j - 1]) : MapGet(dut, start[j - 1] + size[j - 1] - 1);
    if (from == kUnset) continue;
    BudgetPlace(dut, start[j], size[j], budget ? from + budget : from + 1);
  }
}

bool BBMgr_MtkFdm::Finding(uint32_t dut, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_prog_api_p->EvtLogPost(text);
  return !m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

bool BBMgr_MtkFdm::BadBlockFindings(uint32_t dut, bool fs_check, uint32_t fs_start, uint32_t regions,
                                    uint32_t fs_blocks, bool& found) {
  const int socket = static_cast<int>(SocketNumChange(dut + 1));
  if (m_bad_blk_cnt[dut] > m_blk_bad_max) {
    found = true;
    return Finding(dut, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                   static_cast<int>(m_bad_blk_cnt[dut]), socket, static_cast<int>(m_blk_bad_max));
  }
  if (!fs_check || regions == 0) return false;
  const uint64_t end = uint64_t{fs_start} + uint64_t{kRegionBlocks} * regions;
  const uint32_t count = ListedBetween(dut, fs_start, static_cast<uint32_t>(end > 0xFFFFFFFFu ? 0xFFFFFFFFu : end - 1));
  const int64_t allowance = int64_t{kRegionDataBlocks} * regions - fs_blocks;
  if (count <= allowance) return false;
  found = true;
  return Finding(dut, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                 static_cast<int>(count), socket, static_cast<int>(allowance));
}

bool BBMgr_MtkFdm::Fdm4Place(uint32_t dut, const Fdm4Area& area) {
  if (!m_BadBlksInRegion[dut]) return false;
  const auto region_start = [&](uint32_t k) { return area.phys_start + kRegionBlocks * k; };
  int64_t total = 0;
  for (uint32_t k = 0; k < area.regions; ++k) {
    const uint32_t bad = ListedBetween(dut, region_start(k), region_start(k) + kRegionBlocks - 1);
    m_BadBlksInRegion[dut][k] = bad;
    total += int64_t{kRegionDataBlocks} - bad;
    // Every region carries its pattern block on its first good block, data or not.
    MapSet(dut, area.pattern_base + k, GoodBlock(dut, region_start(k), 0));
  }
  uint32_t cur = 0, n = 0;
  for (uint32_t j = 0; j < area.blocks; ++j) {
    const uint32_t p = FotaSuperBlockHeader::Get32(area.table + 4 * j);
    // The region whose shrunken capacity holds position p.
    uint32_t k = 0;
    int64_t cap = 0;
    for (; k < area.regions; ++k) {
      cap += int64_t{kRegionDataBlocks} - m_BadBlksInRegion[dut][k];
      if (cap > p) break;
    }
    if (k >= area.regions || p >= total)
      return Finding(dut, "FS block %d at position %d lies beyond the regions, on DUT%d \n", static_cast<int>(j),
                     static_cast<int>(p), static_cast<int>(SocketNumChange(dut + 1)));
    if (k > cur) {
      cur = k;
      n = 0;
    }
    ++n;
    MapSet(dut, area.logical_start + j, GoodBlock(dut, region_start(cur), n));
  }
  return false;
}

uint8_t* BBMgr_MtkFdm::PageBegin(uint32_t dut, const uint8_t* source, bool swap) {
  uint8_t* page = m_page_buf[dut];
  std::memset(page, 0xFF, m_full_page_sz_bytes);
  std::memcpy(page, source, m_page_sz_bytes);
  if (swap) SwapBuff(page, m_page_sz_bytes);
  return page;
}

void BBMgr_MtkFdm::PageEndCode(uint32_t dut, bool second_layout, bool swap) {
  uint8_t* page = m_page_buf[dut];
  if (second_layout)
    m_spare.SetSpareAreaValues_Ver2(page, page + m_mainarea_sz_bytes, false);
  else
    m_spare.SetSpareAreaValues(page, page + m_mainarea_sz_bytes, false, 0);
  PageEnd(dut, swap);
}

void BBMgr_MtkFdm::PageEndPattern(uint32_t dut, bool second_layout, uint32_t v, bool store_value, bool swap) {
  uint8_t* page = m_page_buf[dut];
  if (second_layout)
    m_spare.SetSpareAreaValues_Ver2(page, page + m_mainarea_sz_bytes, true);
  else
    m_spare.SetSpareAreaValues(page, page + m_mainarea_sz_bytes, true, static_cast<int32_t>(v), store_value);
  PageEnd(dut, swap);
}

void BBMgr_MtkFdm::PageEnd(uint32_t dut, bool swap) {
  if (swap) SwapBuff(m_page_buf[dut], m_page_sz_bytes);
}

void BBMgr_MtkFdm::AnswerSet(DATA_MODE_E& mode, uint8_t* data[4]) {
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_page_buf[d];
}

void BBMgr_MtkFdm::MakeListPage(uint32_t dut, uint8_t* page, const ListPlan& plan) {
  const MtkPartitionView view = ListView(dut);
  for (uint32_t k = 0; k < FotaSuperBlockHeader::kListRecords; ++k) {
    const uint32_t i = plan.list_first + k;
    if (static_cast<int32_t>(i) == plan.list_untouched) continue;
    uint32_t block = i < plan.list_end && i < view.partitions ? view.Phys(view.start[i]) : 0;
    if (k == 0 && plan.list_zero_first) block = 0;
    FotaSuperBlockHeader::ListRecordWrite(page, k, block, ListTag(i));
  }
  for (uint32_t k = 0; k < FotaSuperBlockHeader::kListRecords; ++k)
    if (ListCopy(plan.list_first + k))
      FotaSuperBlockHeader::Put32(page + 8, FotaSuperBlockHeader::ListRecordBlock(page, k));
  FotaSuperBlockHeader::ListCountWrite(page, plan.list_count, plan.list_count16);
}

void BBMgr_MtkFdm::SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const {
  (void)dut;
  std::memset(extra, 0xFF, 16);
}

void BBMgr_MtkFdm::MakeSpacePage(uint32_t dut, uint8_t* page, const ListPlan& plan) {
  uint8_t extra[16];
  SpaceExtraGet(dut, extra);
  FotaSuperBlockHeader::SpacePageWrite(page, ListView(dut), plan.space_first, plan.space_end, plan.space_excluded, extra,
                                       plan.space_count);
}

void BBMgr_MtkFdm::FotaPagesBuild(uint32_t page, const uint8_t* image, const ListPlan& plan) {
  PagesBuild(image, page == 0 ? SPARE_KEEP : SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
    if (page == 0)
      FotaSuperBlockHeader::HeaderWrite(buf);
    else if (page == 1)
      MakeSpacePage(d, buf, plan);
    else
      MakeListPage(d, buf, plan);
    return 0u;
  });
}

bool BBMgr_MtkFdm::BlockListBuild(uint32_t partition, uint32_t q, uint32_t entries, const uint8_t* image) {
  const MtkPartitionView view = ListView(0);
  if (partition >= view.partitions || uint64_t{q} * entries > view.size[partition]) return false;
  PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* page) {
    FotaSuperBlockHeader::BlockListWrite(page, ListView(d), partition, q, entries);
    return 0u;
  });
  return true;
}
