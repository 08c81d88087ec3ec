/*
 * Creates two sub-schemes by registry id in Initialize and then routes translation, page data and
 * bad-block reports to them by block number. The FlashFX part counts from 0, so m_dwMonBlocks is
 * subtracted on the way in and, for translations, added again on the way out. Until both parts
 * exist, translation is the identity and the other calls end with the base class's work.
 */
#include "schemes/monahans/BBMgr_Monahans_FX41_MIX.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "ose/dbgprintf.h"

namespace {

// Registry ids of the two parts. An id the registry does not know ends Initialize with
// ERR_RUNTIME.
constexpr uint32_t kMonahansId = 108;
constexpr uint32_t kFlashFxId = 210;
constexpr uint8_t kMapStamp[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

}  // namespace

BBMgr_Monahans_FX41_MIX::BBMgr_Monahans_FX41_MIX(BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_MonahansBBM_p(nullptr), m_FX41BBM_p(nullptr), m_dwMonBlocks(6),
      m_dwMonRsvBlocks(5) {}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Monahans_FX41_MIX>(params);
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params, int id) {
  FlashProgAPI* api = params->prog_api_p;
  BBSchemeQuery query = nullptr;
  // A refused lookup leaves no usable query, so the code below counts on ExceptionThrow not
  // returning.
  if (!GetBBSchemeCallBack(id, query)) {
    char message[48];
    std::snprintf(message, sizeof message, "%s ID=0x%2X", "Unsupported ", static_cast<unsigned>(id));
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, message);
  }
  const char* name = nullptr;
  if (!BBSchemeGetName(query, &name)) api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Error, BBM not contructed");
  char line[96];
  std::snprintf(line, sizeof line, "Bad blocking scheme = %s", name);
  api->EvtLogPost(line);
  BadBlockMgr* scheme = nullptr;
  if (!BBSchemeContruct(query, params, &scheme) || !scheme)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Error, BBM not contructed");
  return scheme;
}

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  dbgprintf("BBMgr_Monahans_FX41_MIX: dtor\n");
  // Each release frees the buffer's most recent element: two releases give back the two.
  if (m_MonahansBBM_p) m_MonahansBBM_p->DeleteObj();
  if (m_FX41BBM_p) m_FX41BBM_p->DeleteObj();
  m_MonahansBBM_p = m_FX41BBM_p = nullptr;
}

bool BBMgr_Monahans_FX41_MIX::Initialize() {
  dbgprintf("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n", static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  FlashProgAPI* api = m_prog_api_p;
  if (m_mainarea_sz_bytes != 2048)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Only 2048 page devices supportted by this BBM now");
  // Set again before the read, since the result of SFValueGet is not checked and an earlier
  // Initialize may have stored another value.
  m_dwMonBlocks = 6;
  api->SFValueGet("MONFX41_MIX: Monahans blocks", &m_dwMonBlocks);
  // The reserve follows the block count unless it has a setting of its own: 6 blocks give 5. A
  // count of 0 wraps this default to 0xFFFFFFFF, which the 64-bit sum below then refuses.
  m_dwMonRsvBlocks = m_dwMonBlocks - 1;
  api->SFValueGet("MON: Number of Reserved blocks", &m_dwMonRsvBlocks);
  char line[160];
  std::snprintf(line, sizeof line,
                "Monahans Managed Area takes #%d blocks(in the front of the chip) and reserved #%d blocks for BB(at the "
                "end of the chip)\n",
                static_cast<int>(m_dwMonBlocks), static_cast<int>(m_dwMonRsvBlocks));
  api->EvtLogPost(line);
  // The FlashFX part is what lies between the two Monahans areas: none is no layout.
  const uint64_t outside = uint64_t{m_dwMonBlocks} + m_dwMonRsvBlocks;
  // Also keeps the two subtractions below from going under zero. The 64-bit sum cannot wrap,
  // however large the two settings are.
  if (outside >= m_dev_blocks || outside >= m_img_blocks)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "FX41 not contructed");
  BB_SCHEME_PARAMS params{m_dev_blocks,  m_img_blocks,     m_pages_per_blk, m_blk_bad_max, m_page_size,
                          m_spare_size,  m_prog_api_p,     static_cast<uint8_t>(m_bus_width), m_die_start,
                          m_die_img_start, m_die_end,      m_die_img_end,   m_whole_max_size};
  // Must come before params is reduced: the Monahans part gets the whole chip, because its pool
  // lies at the chip's end. On a repeated Initialize the existing object stays, with the params it
  // was built from.
  if (!m_MonahansBBM_p) m_MonahansBBM_p = Construct(&params, kMonahansId);
  // A 2048-block chip with 6 front and 5 reserved blocks leaves the FlashFX part 2037.
  params.dev_blocks = m_dev_blocks - static_cast<uint32_t>(outside);
  params.img_blocks = m_img_blocks - static_cast<uint32_t>(outside);
  if (!m_FX41BBM_p) m_FX41BBM_p = Construct(&params, kFlashFxId);
  if (!m_MonahansBBM_p) api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Monahans not contructed");
  m_MonahansBBM_p->Initialize();
  m_MonahansBBM_p->NewImageDataNotify();
  if (!m_FX41BBM_p) api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "FX41 not contructed");
  m_FX41BBM_p->Initialize();
  m_FX41BBM_p->NewImageDataNotify();
  LM_Phapi::RegisterAPI(this);  // the sub-schemes registered themselves on the way
  // Needs the FlashFX part initialized, since its block count comes from there. With 2000 FlashFX
  // blocks behind 6 Monahans blocks, the two map blocks selected are 2004 and 2005.
  const uint32_t maps = FxBlocks() + m_dwMonBlocks - 2;
  api->SectorSelectSet(1, maps, 1);
  api->SectorSelectSet(1, maps + 1, 1);
  api->SectorSelectCommit();
  return true;
}

// The Monahans pool is not counted, as no logical block stands for it. The result is capped by
// both the chip and the image size.
uint32_t BBMgr_Monahans_FX41_MIX::NumBlocksProgGet() {
  uint32_t n = FxBlocks() + m_dwMonBlocks;
  if (m_dev_blocks < n) n = m_dev_blocks;
  return m_img_blocks < n ? m_img_blocks : n;
}

void BBMgr_Monahans_FX41_MIX::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  // The identity is filled in first so that it is the answer while the parts are not built.
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
  if (!m_MonahansBBM_p || !m_FX41BBM_p) return;
  if (logical < m_dwMonBlocks) return m_MonahansBBM_p->BlockNumTranslate(logical, phys);
  if (logical >= m_dev_blocks - m_dwMonRsvBlocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "BlockNumTranslate() blk over range!");
  // With 6 front blocks, logical 106 goes in as 100; if the part answers 103, the chip block is
  // 109. Without the addition the result would point 6 blocks too low.
  m_FX41BBM_p->BlockNumTranslate(logical - m_dwMonBlocks, phys);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] += m_dwMonBlocks;
  if (logical >= FxBlocks() + m_dwMonBlocks - 2)
    dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", logical, phys[0]);
}

void BBMgr_Monahans_FX41_MIX::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                          ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
    m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, THIS_MODULE, nullptr);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (!m_MonahansBBM_p || !m_FX41BBM_p) return;
  // Only page 0 of the map blocks goes to the FlashFX part. Everything else, FlashFX user blocks
  // included, is answered by the Monahans part under its unshifted block number.
  if (block < FxBlocks() + m_dwMonBlocks - 2 || page != 0)
    return m_MonahansBBM_p->PageDataGet(block, page, mode, data, info);
  if (block >= m_dev_blocks - m_dwMonRsvBlocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "PageDataGet() block_num over range!");
  m_FX41BBM_p->PageDataGet(block - m_dwMonBlocks, 0, mode, data, info);
  // Stamped last, so that the FlashFX part's own page data cannot overwrite it.
  for (uint32_t d = 0; d < kDuts; ++d)
    if (data[d]) std::memcpy(data[d] + m_mainarea_sz_bytes, kMapStamp, sizeof kMapStamp);
}

// The power-up calls reach the sub-schemes only once an Initialize has built both.
int BBMgr_Monahans_FX41_MIX::ReportBadBlock(uint16_t dut_mask, uint32_t block) {
  if (const int answer = BadBlockMgr::ReportBadBlock(dut_mask, block)) return answer;
  if (!m_MonahansBBM_p || !m_FX41BBM_p) return 0;
  // The Monahans part hears of every block under its chip number. For a block between the two
  // Monahans areas its answer is then replaced by that of the FlashFX part, which is told the
  // shifted number.
  int answer = m_MonahansBBM_p->ReportBadBlock(dut_mask, block);
  if (block >= m_dwMonBlocks && block < m_dev_blocks - m_dwMonRsvBlocks)
    answer = m_FX41BBM_p->ReportBadBlock(dut_mask, block - m_dwMonBlocks);
  return answer;
}

void BBMgr_Monahans_FX41_MIX::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_MonahansBBM_p || !m_FX41BBM_p) return;
  m_MonahansBBM_p->NewDevicesNotify();
  m_FX41BBM_p->NewDevicesNotify();
}

bool BBMgr_Monahans_FX41_MIX::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  if (!m_MonahansBBM_p || !m_FX41BBM_p) return false;
  // The FlashFX part is not notified when the Monahans part already returns true.
  return m_MonahansBBM_p->BadBlocksReadNotify() || m_FX41BBM_p->BadBlocksReadNotify();
}

BB_SCHEME_MODULE(236, "Monahans_FX41_MIX", BBMgr_Monahans_FX41_MIX::Construct)
