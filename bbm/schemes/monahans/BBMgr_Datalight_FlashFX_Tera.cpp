#include "schemes/monahans/BBMgr_Datalight_FlashFX_Tera.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

BBMgr_Datalight_FlashFX_Tera::BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_PARAMS)
    : DatalightV5Scheme({"BBMgr_Datalight_FlashFX_Tera", THIS_MODULE, 20, 1, true}, BB_SCHEME_CTOR_ARGS),
      m_ECCStoreFrom_Byte(0) {}

BadBlockMgr* BBMgr_Datalight_FlashFX_Tera::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Datalight_FlashFX_Tera>(params);
}

void BBMgr_Datalight_FlashFX_Tera::OwnSettingsRead() {
  m_ECCStoreFrom_Byte = m_mainarea_sz_bytes == 2048 ? 32 : 8;
  if (!m_prog_api_p->SFValueGet("ECC store from", &m_ECCStoreFrom_Byte))
    m_prog_api_p->ExceptionThrow(ERR_WORKSPACE, __LINE__, File(), "<<ECC store from>> missed, check Database !!!");
  dbgprintf("m_ECCStoreFrom_Byte = %x\n", m_ECCStoreFrom_Byte);
}

void BBMgr_Datalight_FlashFX_Tera::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                               ImagePageInfo& info) {
  DatalightV5Scheme::PageDataGet(block, page, mode, data, info);
  if (!HeaderPage(block, page)) return;
  static const uint8_t kTag[6] = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF};
  static const uint8_t kTagLarge[6] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* spare = data[d] + m_mainarea_sz_bytes;
    if (m_mainarea_sz_bytes == 512) {
      std::memcpy(spare, kTag, 6);
      spare[11] = spare[12] = 0xC2;
    } else if (m_mainarea_sz_bytes == 2048) {
      std::memcpy(spare, kTagLarge, 6);
      spare[44] = spare[45] = 0xC2;
    } else {
      m_prog_api_p->ExceptionThrow(ERR_WORKSPACE, __LINE__, File(), nullptr);
    }
    NANDSwEccSectorsStore(data[d], m_mainarea_sz_bytes, m_spare_sz_bytes, m_ECCStoreFrom_Byte);
    BBMgr_SwapEndian(data[d], m_page_sz_bytes, nullptr, 0);
  }
}

BB_SCHEME_MODULE(263, "Datalight FlashFX Tera", BBMgr_Datalight_FlashFX_Tera::Construct)
