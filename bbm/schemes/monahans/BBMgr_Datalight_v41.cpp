#include "schemes/monahans/BBMgr_Datalight_v41.h"

#include <cstdio>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgrDatalight_v41::BBMgrDatalight_v41(BB_SCHEME_CTOR_PARAMS)
    : BBMgrDatalight_v3(THIS_MODULE, BB_SCHEME_CTOR_ARGS),
      m_ecc1_pos(12),
      m_ecc2_pos(8),
      m_status_pos(7),
      m_hw_ecc(0),
      m_header_ecc(1) {
  dbgprintf("BBMgrDatalight_v41 construct\n");
}

BadBlockMgr* BBMgrDatalight_v41::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrDatalight_v41>(params); }

BBMgrDatalight_v41::~BBMgrDatalight_v41() { dbgprintf("BBMgrDatalight_v41 Destruct()\n"); }

bool BBMgrDatalight_v41::Initialize() {
  dbgprintf("BBMgrDatalight_v41 Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  FlashProgAPI* api = m_prog_api_p;
  const int64_t last_code = int64_t{m_spare_sz_bytes} - 3;
  uint32_t v = 0;
  if (api->SFValueGet("ECC1 store from", &v) && v <= last_code) m_ecc1_pos = static_cast<uint16_t>(v);
  if (api->SFValueGet("ECC2 store from", &v) && v <= last_code) {
    m_ecc2_pos = static_cast<uint16_t>(v);
    m_status_pos = static_cast<uint16_t>(m_ecc2_pos - 1);
  }
  if (api->SFValueGet("Hardware ECC", &v) && v == 1) m_hw_ecc = 1, m_status_pos = 3;
  if (api->SFValueGet("Block Status Position", &v)) m_status_pos = static_cast<uint16_t>(v);
  char line[128];
  if (m_hw_ecc == 1)
    std::snprintf(line, sizeof line, "HW ECC will be used for the header.");
  else
    std::snprintf(line, sizeof line, "Two copies of ECC result stored from #%d and #%d of spare area, 0 based.",
                  m_ecc1_pos, m_ecc2_pos);
  api->EvtLogPost(line);
  if (m_status_pos < m_spare_sz_bytes) {
    std::snprintf(line, sizeof line,
                  "Block Status is stored at #%dth byte of spare area, 0 based. will be updated", m_status_pos);
    api->EvtLogPost(line);
  }
  if (api->SFValueGet("FlashFX: Header ECC", &v) && v == 0) m_header_ecc = 0;
  return true;
}

void BBMgrDatalight_v41::SpareFill(uint8_t* page) {
  uint8_t* spare = page + m_mainarea_sz_bytes;
  if (m_status_pos < m_spare_sz_bytes) spare[m_status_pos] = 0x0F;
  if (m_hw_ecc == 1) return;
  // The code is taken over, and placed in, the little-endian form of the page.
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  const uint32_t distance = m_ecc1_pos > m_ecc2_pos ? m_ecc1_pos - m_ecc2_pos : m_ecc2_pos - m_ecc1_pos;
  const int64_t last_code = int64_t{m_spare_sz_bytes} - 3;
  for (uint32_t n = 0; 512 * n < m_mainarea_sz_bytes; ++n) {
    const uint32_t k = 3 * n;
    if (k + 3 > distance) break;
    const uint32_t e = DclEccGenerate(page + 512 * n, 512);
    const uint8_t code[3] = {static_cast<uint8_t>(e >> 14), static_cast<uint8_t>(e >> 6), static_cast<uint8_t>(e << 2 | 3)};
    for (const uint32_t at : {m_ecc1_pos + k, m_ecc2_pos + k})
      if (at <= last_code)
        for (uint32_t i = 0; i < 3; ++i) spare[at + i] = code[i];
  }
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

void BBMgrDatalight_v41::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
  if (block < m_uba_blocks || page != 0) return;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (m_header_ecc) SpareFill(data[d]);
}

BB_SCHEME_MODULE(210, "Datalight FlashFX Pro 4.1", BBMgrDatalight_v41::Construct)
