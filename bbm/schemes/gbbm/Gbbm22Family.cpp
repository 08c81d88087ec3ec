#include "Gbbm22Family.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "ecc/Hamming.h"

namespace {

void SmartMediaComplementedAt8(const uint8_t* sector, uint8_t* spare) {
  EccGen3(sector, true);
  std::memcpy(spare + 8, ecc_gen, 3);
}

constexpr GbbmSetDesc kSet = [] {
  GbbmSetDesc d;
  d.form = GbbmForm::kSixBlocks;
  d.map_sectors = 4;
  d.capacity = 2 * kBmpEntries;
  d.lpcb_names_second = true;
  d.page1 = GbbmPage1::kPartInfo;
  d.page5 = GbbmPage5::kSecondUlockpch;
  d.epia = true;
  d.spare16 = GbbmSpare16::kMarks5And21;
  return d;
}();
static_assert(GbbmSetDescValid(kSet));

constexpr GbbmComposeCode kCode{SmartMediaComplementedAt8, false};
constexpr uint8_t kUlock = 0, kParti = 1, kLock = 2, kUmap = 3, kLmap = 4, kUlock2 = 5, kEpia = 6;

// [X, X, Y, Y], each with its own spare.
constexpr GbbmPageSlots Pairs(uint8_t x, uint8_t y) {
  return GbbmPairs({GbbmSet(x), GbbmSet(x)}, {GbbmSet(y), GbbmSet(y)});
}
// A four-sector map's sectors [first, first, first + 1, first + 1], all with the map's spare.
constexpr GbbmPageSlots MapSectors(uint8_t map, uint8_t first) {
  return GbbmPairs({GbbmSet(map, first), GbbmSet(map)}, {GbbmSet(map, first + 1), GbbmSet(map)});
}
// A header twice and the EPIA page twice, all four with the first header's spare.
constexpr GbbmPageSlots HeaderWithEpia(uint8_t header) {
  return GbbmPairs({GbbmSet(header), GbbmSet(kUlock)}, {GbbmSet(kEpia), GbbmSet(kUlock)});
}

}  // namespace

BBMgr_Gbbm22Family::BBMgr_Gbbm22Family(bool rebuild_each_operation, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_GbbmFamily(kSet, module, BB_SCHEME_CTOR_ARGS), m_rebuild_each_operation(rebuild_each_operation) {}

void BBMgr_Gbbm22Family::InitializePartInfo() {
  const uint32_t n = Setting(kPartCountName);
  // The table has room for 31 entries.
  if (n > kPartEntries) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "NumOfPartEntry exceeds 31");
  static const char* const kFields[4] = {"ID", "Attribute", "Start", "Length"};
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t* const values[4] = {&m_part_table[i].id, &m_part_table[i].attribute, &m_part_table[i].start,
                                 &m_part_table[i].length};
    for (uint32_t f = 0; f < 4; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "Partition %u %s", static_cast<unsigned>(i + 1), kFields[f]);
      *values[f] = Setting(name);
    }
  }
  m_part_count = n;
}

void BBMgr_Gbbm22Family::EpiaTextRead(const char* name, uint8_t* info) {
  char* text = nullptr;
  if (!m_prog_api_p->SFStringGet(name, &text) || !text) return;
  // Never past the host's text: a shorter one leaves the rest erased.
  uint32_t n = 0;
  while (n < 252 && text[n]) ++n;
  std::memcpy(info, text, n);
}

bool BBMgr_Gbbm22Family::Initialize() {
  InitializePartInfo();
  BudgetRead();
  void* space = nullptr;
  const uint32_t space_bytes = m_prog_api_p->WorkSpaceGet(&space);
  if (!space || uint64_t{space_bytes} < uint64_t{kWorkSpacePages} * m_page_sz_bytes)
    m_prog_api_p->ExceptionThrow(ERR_WORKSPACE, __LINE__, m_module, "Work Space not large enough, check Database !!!");
  BuffersAllocate(static_cast<uint8_t*>(space));
  AreaRead();
  UnlockedPost();
  m_epia_id = Setting(kEpiaIdName);
  m_epia_size = Setting(kEpiaSizeName);
  std::memset(m_epia_info, 0xFF, sizeof m_epia_info);
  EpiaTextRead(kEpiaInf1Name, m_epia_info);
  EpiaTextRead(kEpiaInf2Name, m_epia_info + 252);
  AreaCheck();
  ControlBlocksSelect(m_ImageAreaBlks, ControlBlocks());
  return true;
}

void BBMgr_Gbbm22Family::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  const int k = ControlBlockIndex(block, page);
  if (m_rebuild_each_operation && block == 0 && page == 0) PCBBufferGenerate();
  if (k < 0) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (k < 2) return GangBlank(mode, data);
  const bool unlocked = k == 2;
  const uint8_t header = unlocked ? kUlock : kLock;
  const uint8_t map = unlocked ? kUmap : kLmap;
  if (m_page_size == 512 && m_ucBusWidth == 8) {
    if (k == 3 || k == 5) return SetBlank(mode, data);
    if (page < 2) return SetPage(mode, data, header);
    if (page < 4) return unlocked ? SetBlank(mode, data) : SetPage(mode, data, kParti);
    return SetPage(mode, data, map);
  }
  if (m_page_size == 512) {
    if (k == 3 || k == 5) return SetBlank(mode, data);
    if (page == 0) return SetTwice(mode, data, header);
    if (page == 1) return unlocked ? SetBlank(mode, data) : SetTwice(mode, data, kParti);
    if (page < 4) return SetTwice(mode, data, map);
    return GangBlank(mode, data);
  }
  if (m_page_size == 1024 && m_ucBusWidth == 16) {
    if (k == 3 || k == 5 || page > 1) return SetBlank(mode, data);
    if (page == 1) return SetComposed(mode, data, nullptr, MapSectors(map, 0), kCode);
    if (unlocked) return SetComposed(mode, data, nullptr, GbbmHeaderTwice(kUlock), kCode);
    return SetComposed(mode, data, nullptr, Pairs(kLock, kParti), kCode);
  }
  if (m_page_size == 2048 && m_ucBusWidth == 8) {
    // Pages 2 on would hold the maps' third and fourth sectors, which only a DUT with more
    // entries than its set takes would fill: they stay erased.
    if (k == 5 || page > 1) return SetBlank(mode, data);
    if (page == 1) return SetComposed(mode, data, nullptr, MapSectors(k == 4 ? kLmap : kUmap, 0), kCode);
    if (k == 4) return SetComposed(mode, data, nullptr, Pairs(kLock, kParti), kCode);
    return SetComposed(mode, data, nullptr, HeaderWithEpia(k == 2 ? kUlock : kUlock2), kCode);
  }
  if (m_page_size == 1024 || m_page_size == 2048) ComposedGeometryCheck();
  PageSizeRefuse();
}
