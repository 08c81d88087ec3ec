#include "schemes/monahans/BBMgr_Datalight_v33_BCM5892.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "schemes/monahans/EccStoreFrom.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

BBMgrDatalight_v33_BCM5892::BBMgrDatalight_v33_BCM5892(BB_SCHEME_CTOR_PARAMS)
    : BBMgrDatalight_v33("BBMgrDatalight_v33", THIS_MODULE, BB_SCHEME_CTOR_ARGS), m_ecc_pos(32) {
  dbgprintf("BBMgrDatalight_v33_BCM5892 construct\n");
}

BadBlockMgr* BBMgrDatalight_v33_BCM5892::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgrDatalight_v33_BCM5892>(params);
}

BBMgrDatalight_v33_BCM5892::~BBMgrDatalight_v33_BCM5892() { dbgprintf("BBMgrDatalight_v33_BCM5892 Destruct()\n"); }

bool BBMgrDatalight_v33_BCM5892::Initialize() {
  dbgprintf("BBMgrDatalight_v33_BCM5892 Initialize()\n");
  BBMgrDatalight_v33::Initialize();
  m_ecc_pos = m_mainarea_sz_bytes == 512 ? 8 : 32;
  m_ecc_pos = EccStoreFromRead(m_prog_api_p, m_ecc_pos, m_spare_sz_bytes, m_mainarea_sz_bytes);
  char line[80];
  std::snprintf(line, sizeof line, "ECC result store from #%d byte of spare area, 0 based.\n", m_ecc_pos);
  m_prog_api_p->EvtLogPost(line);
  return true;
}

void BBMgrDatalight_v33_BCM5892::SpareFill(uint8_t* page) {
  static const uint8_t kTag[5] = {0x42, 0x64, 0xD9, 0x12, 0x0F};
  static const uint8_t kTagLarge[5] = {0x0F, 0x42, 0x64, 0xD9, 0x12};
  uint8_t* spare = page + m_mainarea_sz_bytes;
  uint32_t covered = 0;
  if (m_mainarea_sz_bytes == 512) {
    std::memcpy(spare, kTag, 5);
    covered = 8;
  } else if (m_mainarea_sz_bytes == 2048) {
    std::memcpy(spare + 1, kTagLarge, 5);
    covered = 32;
  } else {
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Page size note supported yet!\n");
  }
  NANDSwEccSectorsStore(page, m_mainarea_sz_bytes, m_spare_sz_bytes, m_ecc_pos);
  uint8_t work[512];
  std::memset(work, 0xFF, sizeof work);
  std::memcpy(work, spare, covered);
  const uint32_t r = ~NANDCalcSwEcc(work, sizeof work);
  const uint8_t code[2] = {static_cast<uint8_t>(r), static_cast<uint8_t>((r >> 12 & 0x0F) | (r >> 16 & 0x0F) << 4)};
  // The largest accepted position puts the code's second byte past the spare area: only
  // what lies inside is written.
  const uint32_t at = m_ecc_pos + 3 * (m_mainarea_sz_bytes / 512);
  for (uint32_t i = 0; i < 2; ++i)
    if (at + i < m_spare_sz_bytes) spare[at + i] = code[i];
}

void BBMgrDatalight_v33_BCM5892::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                             ImagePageInfo& info) {
  BBMgrDatalight_v33::PageDataGet(block, page, mode, data, info);
  if (!HeaderPage(block, page)) return;
  for (uint32_t d = 0; d < kDuts; ++d) {
    BBMgr_SwapEndian(data[d], 0, nullptr, 0);
    SpareFill(data[d]);
    BBMgr_SwapEndian(data[d], 0, nullptr, 0);
  }
}

BB_SCHEME_MODULE(208, "FlashFX Pro 3.3 with BCM5892", BBMgrDatalight_v33_BCM5892::Construct)
