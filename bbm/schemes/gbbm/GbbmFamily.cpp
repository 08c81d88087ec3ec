#include "GbbmFamily.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "RbaArea.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

// Raises carry the scheme's module, not this one.
#define GBBM_RAISE(code, message) m_prog_api_p->ExceptionThrow((code), __LINE__, m_module, (message))

namespace {
constexpr uint32_t kSector = kPcbSectorBytes;
constexpr uint32_t kComposedMain = 4 * kSector;
constexpr uint32_t kSpareGroup = 16;
}  // namespace

BBMgr_GbbmFamily::BBMgr_GbbmFamily(const GbbmSetDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_ucBusWidth(bus_width), m_desc(desc), m_module(module) {
  std::memset(m_epia_info, 0xFF, sizeof m_epia_info);
}

BBMgr_GbbmFamily::~BBMgr_GbbmFamily() { heap_free(m_heap_p); }

uint32_t BBMgr_GbbmFamily::SetPages() const {
  return 5 + (m_desc.page5 != GbbmPage5::kNone ? 1 : 0) + (m_desc.epia ? 1 : 0);
}

uint32_t BBMgr_GbbmFamily::ControlBlock(uint32_t k, uint32_t dut) const {
  if (m_desc.form == GbbmForm::kThreeBlocks) {
    const uint32_t* const blocks[3] = {m_first_UPCB_blk, m_second_UPCB_blk, m_first_LPCB_blk};
    return blocks[k][dut];
  }
  const uint32_t* const blocks[6] = {m_first_RBA_blk,  m_second_RBA_blk,  m_first_UPCB_blk,
                                     m_second_UPCB_blk, m_first_LPCB_blk, m_second_LPCB_blk};
  return blocks[k][dut];
}

uint32_t BBMgr_GbbmFamily::Setting(const char* name) {
  uint32_t value = 0;
  SFValueGetPrivate(name, &value, __LINE__, m_module);
  return value;
}

void BBMgr_GbbmFamily::BudgetRead() {
  m_UnlockedAreaStartBlk = Setting(kUnlockedStartName);
  const uint32_t rba = Setting(m_spec_func_RBA_size);
  // The budget is the RBA less its control blocks; a smaller RBA would wrap it.
  if (rba < ControlBlocks())
    GBBM_RAISE(ERR_RUNTIME, "RBA area: Number of blocks is smaller than the control blocks");
  m_blk_bad_max = rba - ControlBlocks();
  BadBlockMgr::Initialize();
}

void BBMgr_GbbmFamily::BuffersAllocate(uint8_t* control_space) {
  heap_free(m_heap_p);
  m_heap_p = nullptr;
  m_PCBPageBytes = m_page_sz_bytes;
  const uint64_t page = m_PCBPageBytes;
  const uint64_t set_bytes = uint64_t{kDuts} * SetPages() * page;
  const uint64_t bytes = (control_space ? 0 : set_bytes) + (1 + kDuts) * page + kComposedMain;
  m_heap_p = bytes <= 0x7FFFFFFFu ? static_cast<uint8_t*>(heap_alloc(static_cast<uint32_t>(bytes))) : nullptr;
  if (!m_heap_p) GBBM_RAISE(ERR_RUNTIME, "No Enough Memory!");
  std::memset(m_heap_p, 0xFF, static_cast<std::size_t>(bytes));
  uint8_t* next = m_heap_p;
  uint8_t* sets = control_space ? control_space : next;
  if (control_space) std::memset(control_space, 0xFF, static_cast<std::size_t>(set_bytes));
  else next += set_bytes;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t t = 0; t < SetPages(); ++t) m_set_p[d][t] = sets + (d * SetPages() + t) * page;
  m_BlankPage_p = next;
  next += page;
  for (uint8_t*& work : m_WorkPage_p) work = next, next += page;
  m_map_run_p = next;
}

void BBMgr_GbbmFamily::AreaRead() {
  m_usRBAStartNo = Setting(m_spec_func_RBA_start);
  m_usRBABlkAmount = Setting(m_spec_func_RBA_size);
  EvtLogPostF("m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
              static_cast<int>(m_usRBABlkAmount));
  m_usUBAStartNo = Setting(m_spec_func_UBA_start);
  EvtLogPostF("m_usUBAStartNo=%d", static_cast<int>(m_usUBAStartNo));
}

void BBMgr_GbbmFamily::UnlockedPost() {
  EvtLogPostF("m_UnlockedAreaStartBlk=%d", static_cast<int>(m_UnlockedAreaStartBlk));
}

void BBMgr_GbbmFamily::AreaCheck() {
  const RbaArea area{m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo};
  RbaAreaCheck(*this, m_module, area);
  if (m_UnlockedAreaStartBlk < m_usUBAStartNo)
    GBBM_RAISE(ERR_RUNTIME, "Start of second partition is below UBA start");
  if (m_UnlockedAreaStartBlk >= m_usRBAStartNo)
    GBBM_RAISE(ERR_RUNTIME, "Start of second partition overlaps with RBA area");
  m_ImageAreaBlks = RbaImageAreaBlocks(*this, m_module, area);
}

void BBMgr_GbbmFamily::ControlBlocksSelect(uint32_t first, uint32_t count) {
  for (uint32_t b = first; b < first + count; ++b) {
    m_prog_api_p->SectorSelectSet(1, b, 1);
    m_prog_api_p->SectorSelectSet(0, b, 1);
  }
  m_prog_api_p->SectorSelectCommit();
}

void BBMgr_GbbmFamily::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= NumBlocksProgGet()) GBBM_RAISE(ERR_ADDRESS, nullptr);
  if (logical >= m_ImageAreaBlks) {
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = ControlBlock(logical - m_ImageAreaBlks, d);
    return;
  }
  RbaImageTranslate(*this, m_module, {m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo}, logical, phys);
}

uint32_t BBMgr_GbbmFamily::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  (void)page;
  return RbaWordsProg(*this, block >= m_ImageAreaBlks);
}

uint32_t BBMgr_GbbmFamily::NumWordsReadPerPageGet(uint32_t block, uint32_t page) {
  (void)block, (void)page;
  return RbaWordsRead(*this);
}

bool BBMgr_GbbmFamily::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return PCBBufferGenerate();
}

bool BBMgr_GbbmFamily::CalculateReplacementBlks() {
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_bad_blk_cnt[d] > m_blk_bad_max) {
      EvtLogPostF("Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(m_bad_blk_cnt[d]),
                  static_cast<int>(d + 1));
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
      continue;
    }
    Allocate(d);
  }
  return stop;
}

void BBMgr_GbbmFamily::Allocate(uint32_t d) {
  // Both ends move past listed bad blocks only; a wrapped end is caught by the meeting test.
  uint32_t down = m_dev_blocks - 1;
  auto take_down = [&] {
    while (ListedBad(d, down)) --down;
    return down--;
  };
  uint32_t up = m_usRBAStartNo;
  auto take_up = [&] {
    while (ListedBad(d, up)) ++up;
    return up++;
  };
  m_first_LPCB_blk[d] = take_down();
  if (m_desc.form == GbbmForm::kSixBlocks) {
    m_second_LPCB_blk[d] = take_down();
    m_first_RBA_blk[d] = take_up();
    m_second_RBA_blk[d] = take_up();
  }
  m_first_UPCB_blk[d] = take_up();
  m_second_UPCB_blk[d] = take_up();
  for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
    BadBlkTable& entry = m_bad_blk_list[d][i];
    if (entry.block < m_desc.locked_floor) continue;
    if (entry.block < m_UnlockedAreaStartBlk) entry.extra = take_down();
    else if (entry.block < m_usRBAStartNo) entry.extra = take_up();
    else entry.extra = entry.block;
  }
  if (uint64_t{down} + 1 <= uint64_t{up} - 1) GBBM_RAISE(ERR_CONFIG, "RBA table overflow");
  if (m_desc.form == GbbmForm::kSixBlocks)
    dbgprintf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n", static_cast<int>(d),
              static_cast<int>(m_first_UPCB_blk[d]), static_cast<int>(d), static_cast<int>(m_first_LPCB_blk[d]));
}

bool BBMgr_GbbmFamily::PCBBufferGenerate() {
  PartTableBuild();
  if (CalculateReplacementBlks()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_bad_blk_cnt[d] > m_desc.capacity) {
      EvtLogPostF("Map table is too small for %d blocks on DUT%d \n", static_cast<int>(m_bad_blk_cnt[d]),
                  static_cast<int>(d + 1));
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
      continue;
    }
    for (uint32_t t = 0; t < SetPages(); ++t) SetPageWrite(d, t);
  }
  return stop;
}

void BBMgr_GbbmFamily::SetPageWrite(uint32_t d, uint32_t t) {
  uint8_t* page = m_set_p[d][t];
  std::memset(page, 0xFF, m_PCBPageBytes);
  auto map = [&](BmpRange range, uint8_t byte2) {
    std::memset(m_map_run_p, 0xFF, kComposedMain);
    BmpSectorsWrite(m_map_run_p, m_desc.map_sectors, byte2, m_bad_blk_list[d], m_bad_blk_cnt[d], range,
                    m_usRBAStartNo);
    const uint32_t run = kSector * m_desc.map_sectors;
    std::memcpy(page, m_map_run_p, run < m_mainarea_sz_bytes ? run : m_mainarea_sz_bytes);
  };
  switch (t) {
    case 0: PcbPageWrite(page, "ULOCKPCH", m_second_UPCB_blk[d]); break;
    case 1:
      if (m_desc.page1 == GbbmPage1::kPartInfo) {
        std::memset(page, m_desc.parti_fill, m_mainarea_sz_bytes);
        PartInfoPageWrite(page, m_desc.parti_signature, m_desc.parti_version, m_part_table, m_part_count);
      }
      break;
    case 2: PcbPageWrite(page, "LOCKPCHD", m_desc.lpcb_names_second ? m_second_LPCB_blk[d] : m_first_LPCB_blk[d]); break;
    case 3: map({m_UnlockedAreaStartBlk, m_usRBAStartNo}, 0x01); break;
    case 4: map({m_desc.locked_floor, m_UnlockedAreaStartBlk}, m_desc.locked_map_byte2); break;
    case 5:
      if (m_desc.page5 == GbbmPage5::kSecondUlockpch) PcbPageWrite(page, "ULOCKPCH", m_first_UPCB_blk[d]);
      else map({0, 0}, 0x01);
      break;
    default: EpiaPageWrite(page, m_epia_id, m_epia_size, m_epia_info); break;
  }
  SpareWrite(page, static_cast<uint8_t>(t));
  if (m_dev_word_size == 2 && !m_prog_api_p->OptionGet(8)) PcbSwapPairs(page, m_PCBPageBytes);
}

void BBMgr_GbbmFamily::SpareWrite(uint8_t* page, uint8_t t) {
  uint8_t* spare = page + m_mainarea_sz_bytes;
  uint32_t needed = 0;
  switch (m_page_size) {
    case 512:
      if (m_ucBusWidth == 8 || m_desc.spare16 == GbbmSpare16::kSmallSectors) needed = 16;
      else if (m_desc.spare16 == GbbmSpare16::kMarks5And21) needed = 22;
      break;
    case 1024:
    case 2048: needed = 16; break;
    default: PageSizeRefuse();
  }
  // A spare area too small for the rule has no layout either.
  if (m_spare_sz_bytes < needed) {
    dbgprintf("m_page_size = %d\n", static_cast<int>(m_page_size));
    GBBM_RAISE(ERR_CONFIG, "Not defined spare area.");
  }
  if (m_page_size != 512) SetSpareAreaValuesLargeDW(page, spare, t);
  else if (needed == 16) SetSpareAreaValues(page, spare, t);
  else if (needed == 22) spare[5] = spare[21] = 0xFE;
}

void BBMgr_GbbmFamily::SetSpareAreaValues(uint8_t* sector, uint8_t* spare, uint8_t t) {
  uint32_t address = m_usRBAStartNo * m_pages_per_blk;
  if (t == 2) address = (m_dev_blocks - 1) * m_pages_per_blk;
  if (t == 3) address += 2;
  PcbSmallSpareWrite(sector, spare, t, address);
}

void BBMgr_GbbmFamily::SetSpareAreaValuesLargeDW(uint8_t* page, uint8_t* spare, uint8_t t) {
  if (m_desc.large_index_checked && t >= SetPages()) {
    dbgprintf("special_block = %d\n", static_cast<int>(t));
    GBBM_RAISE(ERR_CONFIG, "Not a special block.");
  }
  static const uint8_t kMark[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
  std::memcpy(spare, kMark, sizeof kMark);
  if (m_desc.large_code) m_desc.large_code(page, spare);
}

void BBMgr_GbbmFamily::PageSizeRefuse() {
  if (m_page_size == 256) GBBM_RAISE(ERR_CONFIG, "Under development.");
  dbgprintf("m_page_size = %d\n", static_cast<int>(m_page_size));
  GBBM_RAISE(ERR_CONFIG, "Not defined spare area.");
  __builtin_unreachable();
}

int BBMgr_GbbmFamily::ControlBlockIndex(uint32_t block, uint32_t page) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) GBBM_RAISE(ERR_ADDRESS, nullptr);
  return block < m_ImageAreaBlks ? -1 : static_cast<int>(block - m_ImageAreaBlks);
}

void BBMgr_GbbmFamily::GangBlank(DATA_MODE_E& mode, uint8_t* data[4]) {
  mode = DATA_MODE_GANG;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_BlankPage_p;
}

void BBMgr_GbbmFamily::SetBlank(DATA_MODE_E& mode, uint8_t* data[4]) {
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_BlankPage_p;
}

void BBMgr_GbbmFamily::SetPage(DATA_MODE_E& mode, uint8_t* data[4], uint32_t t) {
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_set_p[d][t];
}

void BBMgr_GbbmFamily::SetTwice(DATA_MODE_E& mode, uint8_t* data[4], uint32_t t) {
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* work = m_WorkPage_p[d];
    const uint8_t* source = m_set_p[d][t];
    std::memset(work, 0xFF, m_PCBPageBytes);
    const uint32_t halves = m_mainarea_sz_bytes / kSector < 2 ? m_mainarea_sz_bytes / kSector : 2;
    for (uint32_t h = 0; h < halves; ++h) std::memcpy(work + kSector * h, source, kSector);
    std::memcpy(work + m_mainarea_sz_bytes, source + m_mainarea_sz_bytes, m_spare_sz_bytes);
    data[d] = work;
  }
}

void BBMgr_GbbmFamily::ComposedGeometryCheck() {
  if (m_mainarea_sz_bytes == kComposedMain && m_spare_sz_bytes >= 4 * kSpareGroup) return;
  dbgprintf("m_page_size = %d\n", static_cast<int>(m_page_size));
  GBBM_RAISE(ERR_CONFIG, "Not defined spare area.");
}

void BBMgr_GbbmFamily::SetComposed(DATA_MODE_E& mode, uint8_t* data[4], const uint8_t* base,
                                   const GbbmPageSlots& slots, GbbmComposeCode code) {
  ComposedGeometryCheck();
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* work = m_WorkPage_p[d];
    std::memcpy(work, base ? base : m_BlankPage_p, m_PCBPageBytes);
    for (uint32_t s = 0; s < 4; ++s) {
      uint8_t* sector = work + kSector * s;
      uint8_t* spare = work + kComposedMain + kSpareGroup * s;
      const GbbmSector& from = slots.slot[s].data;
      switch (from.kind) {
        case GbbmSector::kKeep: break;
        case GbbmSector::kErased: std::memset(sector, 0xFF, kSector); break;
        case GbbmSector::kSet: std::memcpy(sector, m_set_p[d][from.index] + kSector * from.sector, kSector); break;
        case GbbmSector::kHeaderOf:
          std::memset(sector, 0xFF, kSector);
          std::memcpy(sector, m_set_p[d][from.index], 4);
          break;
        case GbbmSector::kMarker: {
          static const uint8_t kMarkerBytes[4] = {0x01, 0xF8, 0x00, 0x00};
          std::memset(sector, 0xFF, kSector);
          std::memcpy(sector + 4, kMarkerBytes, 4);
          break;
        }
      }
      switch (slots.slot[s].spare.kind) {
        case GbbmSector::kSet:
          std::memcpy(spare, m_set_p[d][slots.slot[s].spare.index] + m_mainarea_sz_bytes, kSpareGroup);
          break;
        case GbbmSector::kMarker: std::memset(spare, 0xFF, kSpareGroup), spare[4] = 0xFE; break;
        case GbbmSector::kKeep: break;
        default: std::memset(spare, 0xFF, kSpareGroup); break;
      }
      if (code.code && (code.every_sector || from.kind == GbbmSector::kSet)) code.code(sector, spare);
    }
    data[d] = work;
  }
}
