/*
 * Picks the protection of the relocation table page from one setting. EarlySettingsRead stores the
 * count, and both TableCodeApply and the per-block ECC query decide by it, so it has to be read
 * before either is used.
 */
#include "schemes/monahans/BBMgr_Monahans_InternalECC_V2.h"

#include "BBSchemeRegistry.h"
#include "schemes/monahans/BBMgr_Monahans_InternalECC.h"
#include "schemes/monahans/MonahansECC6.h"

BBMgr_Monahans_InternalECC_V2::BBMgr_Monahans_InternalECC_V2(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_Monahans_InternalECC_V2", THIS_MODULE}, BB_SCHEME_CTOR_ARGS), m_iOMAPECCBlkCnt(1) {}

BadBlockMgr* BBMgr_Monahans_InternalECC_V2::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Monahans_InternalECC_V2>(params);
}

// The leading :: selects the free function of the same name; without it the method would call
// itself forever.
void BBMgr_Monahans_InternalECC_V2::ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size) {
  ::ECC_Monahans_6BYTE(sector, ecc, word_size);
}

void BBMgr_Monahans_InternalECC_V2::EarlySettingsRead() {
  // A missing setting means 1, so just block 0 goes without the chips' ECC. A stored value of
  // 0x80000000 or more turns negative in the cast and counts as no such blocks.
  m_iOMAPECCBlkCnt = 1;
  uint32_t count = 0;
  if (m_prog_api_p->SFValueGet("OMAP ECC Block Cnt", &count)) m_iOMAPECCBlkCnt = static_cast<int32_t>(count);
}

void BBMgr_Monahans_InternalECC_V2::TableCodeApply(uint8_t* page) {
  if (m_iOMAPECCBlkCnt > 0)
    MonahansECC6Store(page, MainBytes(), m_spare_sz_bytes, static_cast<uint8_t>(m_dev_word_size));
  else
    BBMgr_Monahans_InternalECC::InternalEccFieldsClear(page, MainBytes(), m_spare_sz_bytes);
}

BB_SCHEME_MODULE(233, "Monahans with InternalECC V2", BBMgr_Monahans_InternalECC_V2::Construct)
