#include "BBMgr_GBBM2_UPCB.h"

#include <cstring>
#include <utility>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "Raise.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {
constexpr GbbmSetDesc kSet = [] {
  GbbmSetDesc d;
  d.spare16 = GbbmSpare16::kSmallSectors;
  return d;
}();
static_assert(GbbmSetDescValid(kSet));

// The image's page with a header in sectors 0 and 1.
constexpr GbbmPageSlots kHeaderOnImage(uint8_t t) {
  return GbbmPairs({GbbmSet(t), GbbmSet(t)}, {kGbbmKeep, kGbbmKeep});
}
}  // namespace

BBMgr_GBBM2_UPCB::BBMgr_GBBM2_UPCB(BB_SCHEME_CTOR_PARAMS) : BBMgr_GbbmFamily(kSet, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GBBM2_UPCB::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_GBBM2_UPCB>(params); }

BBMgr_GBBM2_UPCB::~BBMgr_GBBM2_UPCB() {
  dbgprintf("BBMgr_GBBM2_UPCB: dtor\n");
  heap_free(m_extra_page_p);
}

bool BBMgr_GBBM2_UPCB::Initialize() {
  BudgetRead();
  BuffersAllocate(nullptr);
  heap_free(m_extra_page_p);
  m_extra_page_p = static_cast<uint8_t*>(heap_alloc(m_PCBPageBytes));
  if (!m_extra_page_p) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  AreaRead();
  Setting(kOsStart);
  Setting(kOsBlocks);
  UnlockedPost();
  const uint32_t location = Setting(kLocationName);
  m_LPCB_Location = location == 1 ? 1 : 0;
  if (location == 0)
    EvtLogPostF("m_LPCB_Location=0, Next block after UPCB#2");
  else if (location == 1)
    EvtLogPostF("m_LPCB_Location=1, Last block of device image");
  else if (location == 2)
    EvtLogPostF("m_LPCB_Location=2, Last block of device image (DLL handle)");
  else
    EvtLogPostF("Error: m_LPCB_Location = %d is larger than 2", static_cast<int>(location));
  AreaCheck();
  m_prog_api_p->SectorSelectCommit();
  return true;
}

void BBMgr_GBBM2_UPCB::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                   ImagePageInfo& info) {
  const int k = ControlBlockIndex(block, page);
  if (k < 0) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint8_t header = k == 2 ? 2 : 0;
  const uint8_t map = k == 2 ? 4 : 3;
  if (m_page_size == 512) {
    if (k == 1) return SetBlank(mode, data);
    if (page < 2) return SetPage(mode, data, header);
    if (page >= 4) return SetPage(mode, data, map);
    if (k == 2) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return SetBlank(mode, data);
  }
  if (m_page_size != 1024 && m_page_size != 2048) PageSizeRefuse();
  if (page > 1) return GangBlank(mode, data);
  if (page == 1) return SetComposed(mode, data, nullptr, GbbmMapTwice(map));
  uint8_t* image[4];
  if (k == 2 && m_LPCB_Location == 1) PageDataGetExtra(m_dev_blocks - 1, 0, mode, image, info);
  else BadBlockMgr::PageDataGet(block, 0, mode, image, info);
  SetComposed(mode, data, image[0], kHeaderOnImage(header));
  if (k != 1) return;
  // The partner names the first UPCB, in the byte order the page is stored in.
  const bool swapped = m_dev_word_size == 2 && !m_prog_api_p->OptionGet(8);
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t s = 0; s < 2; ++s) {
      uint8_t* field = data[d] + kPcbSectorBytes * s + 10;
      StoreLE16(field, static_cast<uint16_t>(m_first_UPCB_blk[d]));
      if (swapped) std::swap(field[0], field[1]);
    }
}

void BBMgr_GBBM2_UPCB::PageDataGetExtra(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                        ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  const uint64_t offset = (uint64_t{page} + uint64_t{block} * m_pages_per_blk) * m_page_sz_bytes;
  const uint64_t image_bytes = uint64_t{m_img_blocks} * m_pages_per_blk * m_page_sz_bytes;
  if (offset >= image_bytes || page >= m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  const uint64_t window = uint64_t{info.data_offset_hi} << 32 | info.data_offset;
  uint8_t* p = nullptr;
  if (info.beg_data_p && info.end_data_p >= info.beg_data_p && offset >= window &&
      offset - window + m_page_sz_bytes - 1 <= static_cast<uint64_t>(info.end_data_p - info.beg_data_p)) {
    p = info.beg_data_p + (offset - window);
  } else {
    p = m_extra_page_p;
    if (m_prog_api_p->ImageBufGet(static_cast<uint32_t>(offset), &p, m_page_sz_bytes) == 0 || !p)
      HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = p;
}

void BBMgr_GBBM2_UPCB::PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) {
  DATA_MODE_E mode;
  uint8_t* pages[4];
  if (m_LPCB_Location == 1 && block == m_ImageAreaBlks + 2) PageDataGetExtra(m_dev_blocks - 1, page, mode, pages, info);
  else BadBlockMgr::PageDataGet(block, page, mode, pages, info);
  data = pages[0];
}

BB_SCHEME_MODULE(28, "Samsung GBBM2_UPCB", BBMgr_GBBM2_UPCB::Construct)
