#include "schemes/monahans/BBMgr_Datalight_v41_OMAP.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "schemes/monahans/EccStoreFrom.h"
#include "ose/dbgprintf.h"

BBMgrDatalight_v41_OMAP::BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_PARAMS)
    : BBMgrDatalight_v3(THIS_MODULE, BB_SCHEME_CTOR_ARGS), m_ecc_pos(2), m_omap_ecc_blocks(4) {
  dbgprintf("BBMgrDatalight_v41_OMAP construct\n");
}

BadBlockMgr* BBMgrDatalight_v41_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgrDatalight_v41_OMAP>(params);
}

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP() { dbgprintf("BBMgrDatalight_v41_OMAP Destruct()\n"); }

bool BBMgrDatalight_v41_OMAP::Initialize() {
  dbgprintf("BBMgrDatalight_v41_OMAP Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  m_omap_ecc_blocks = 4;
  m_prog_api_p->SFValueGet("OMAP ECC Block Cnt", &m_omap_ecc_blocks);
  m_ecc_pos = 2;
  m_ecc_pos = EccStoreFromRead(m_prog_api_p, m_ecc_pos, m_spare_sz_bytes, m_mainarea_sz_bytes);
  char line[80];
  std::snprintf(line, sizeof line, "OMAP ECC result store from #%d byte of spare area, 0 based.\n", m_ecc_pos);
  m_prog_api_p->EvtLogPost(line);
  return true;
}

void BBMgrDatalight_v41_OMAP::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                          ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
  if (block < m_uba_blocks || page != 0) return;
  for (uint32_t d = 0; d < kDuts; ++d) {
    BBMgr_SwapEndian(data[d], 0, nullptr, 0);
    data[d][m_mainarea_sz_bytes + 3] = 0x00;
    BBMgr_SwapEndian(data[d], 0, nullptr, 0);
  }
}

BB_SCHEME_MODULE(212, "FlashFX Pro 4.1 with OMAP", BBMgrDatalight_v41_OMAP::Construct)
