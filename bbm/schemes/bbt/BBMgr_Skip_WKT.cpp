#include "BBMgr_Skip_WKT.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "SpecialBBmarkRule.h"
#include "WKTDescriptor.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kPageBytes = 2112;
constexpr uint32_t kSectorBytes = 528;
constexpr uint32_t kSectorSpare = kSectorBytes - WKTDescriptor::kDataRun;
constexpr uint32_t kShiftedEntries = 14;  // entries 14 and 15 never belong to the rising run
// Spare bytes 0 and 53 tested, 54 the terminator; the bus must be 8 bits wide.
constexpr SpecialBBmarkFixed kMarks{{55, 2, {0, 53, 0}}, {55, 2, {0, 53, 0}}};

}  // namespace

BBMgr_Skip_WKT::BBMgr_Skip_WKT(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_WKT::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_WKT>(params); }

BBMgr_Skip_WKT::~BBMgr_Skip_WKT() {
  dbgprintf("BBMgr_Skip_WKT: dtor\n");
  SpecialBBmarkTableFree(m_prog_api_p, m_mark_table);
}

bool BBMgr_Skip_WKT::Initialize() {
  BadBlockMgr::Initialize();
  if (m_bus_width != 8) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kSpecialBBmarkWidthMessage);
  if (m_page_sz_bytes != kPageBytes || NumBlocksProgGet() < kDescriptorBlocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  if (!m_mark_table)
    SpecialBBmarkFixedBuild(m_prog_api_p, m_mark_table, kMarks, 1, kSpecialBBmarkWidthMessage, THIS_MODULE);
  m_page_area.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * kDuts, 0xFF, "Allocation of WKT Failed.", __LINE__,
                       THIS_MODULE);
  return true;
}

void BBMgr_Skip_WKT::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t first) {
  const uint32_t n = NumBlocksProgGet();
  if (logical + kDescriptorBlocks < n) return SkipTranslate(logical, phys, first, SKIP_CHECK_ALL_DUTS);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = SkipFromTop(d, m_dev_blocks - (n - logical));
}

uint32_t BBMgr_Skip_WKT::SkippedOver(uint32_t dut, uint32_t v) const {
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i)
    if (m_bad_blk_list[dut][i].block <= v && v != 0xFFFFFFFFu) ++v;
  return v;
}

void BBMgr_Skip_WKT::DescriptorPatch(uint32_t dut, uint8_t* page) const {
  WKTDescriptor descriptor(page, kSectorSpare);
  descriptor.Put(WKTDescriptor::kBlock, SkippedOver(dut, descriptor.Get(WKTDescriptor::kBlock)));
  descriptor.Put(WKTDescriptor::kBadCount, m_bad_blk_cnt[dut]);

  uint32_t entry[WKTDescriptor::kEntries];
  for (uint32_t n = 0; n < WKTDescriptor::kEntries; ++n) entry[n] = descriptor.Get(WKTDescriptor::EntryBlock(n));
  // The rising run at the start names blocks in image order: each moves past the bad blocks
  // at or below it. The last entry counts down from the top instead.
  uint32_t run = 1;
  while (run < kShiftedEntries && entry[run] > entry[run - 1]) ++run;
  const BadBlkTable* list = m_bad_blk_list[dut];
  const uint32_t count = m_bad_blk_cnt[dut];
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t n = 0; n < run; ++n)
      if (list[i].block <= entry[n]) ++entry[n];
  // No block lies below block 0: an entry at 0 stays there.
  uint32_t& last = entry[WKTDescriptor::kEntries - 1];
  for (uint32_t i = count; i-- > 0;)
    if (list[i].block >= last && last > 0) --last;
  for (uint32_t n = 0; n < run; ++n) descriptor.Put(WKTDescriptor::EntryBlock(n), entry[n]);
  descriptor.Put(WKTDescriptor::EntryBlock(WKTDescriptor::kEntries - 1), last);

  for (uint32_t s = 0; s < kPageBytes / kSectorBytes; ++s) {
    const uint32_t code = make_ecc_512byte(page + kSectorBytes * s);
    for (uint32_t i = 0; i < 3; ++i) page[kSectorBytes * s + 518 + i] = static_cast<uint8_t>(code >> (8 * i));
  }
}

void BBMgr_Skip_WKT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block + kDescriptorBlocks < NumBlocksProgGet() || page != 0 || !m_page_area.Get()) return;
  const uint8_t* image = data[0];
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* buffer = m_page_area.Get() + std::size_t{m_page_sz_bytes} * d;
    std::memcpy(buffer, image, m_page_sz_bytes);
    DescriptorPatch(d, buffer);
    data[d] = buffer;
  }
}

BB_SCHEME_MODULE(84, "Skip with WKT", BBMgr_Skip_WKT::Construct)
