#include "schemes/monahans/BBMgr_Datalight_v3_MVECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"
#include "schemes/monahans/MonahansECC6.h"

BBMgrDatalight_v3MVECC::BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_PARAMS)
    : DatalightMapScheme(THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrDatalight_v3MVECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgrDatalight_v3MVECC>(params);
}

BBMgrDatalight_v3MVECC::~BBMgrDatalight_v3MVECC() { dbgprintf("BBMgrDatalight_v3MVECC: dtor\n"); }

bool BBMgrDatalight_v3MVECC::Initialize() {
  MapAreaInitialize();
  return true;
}

void BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size) {
  ::ECC_Monahans_6BYTE(sector, ecc, word_size);
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
  const uint32_t rba = m_dev_blocks - m_rba_blocks;
  const DatalightBMPv3Fields fields{rba, DatalightBlockSizeCode(m_mainarea_sz_bytes * m_pages_per_blk), m_rba_blocks};
  const bool refused = SequentialMapsGenerate(fields, 0, false);
  for (auto& copies : m_bmp_page)
    for (uint8_t* page : copies)
      MonahansECC6Store(page, m_mainarea_sz_bytes, m_spare_sz_bytes, static_cast<uint8_t>(m_dev_word_size));
  return refused;
}

BB_SCHEME_MODULE(142, "FlashFX Pro 3.0 with MarvelECC", BBMgrDatalight_v3MVECC::Construct)
