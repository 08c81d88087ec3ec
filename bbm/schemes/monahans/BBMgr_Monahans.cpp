#include "schemes/monahans/BBMgr_Monahans.h"

#include "BBSchemeRegistry.h"
#include "schemes/monahans/MonahansECC6.h"

BBMgr_Monahans::BBMgr_Monahans(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_Monahans", THIS_MODULE}, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Monahans::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Monahans>(params); }

void BBMgr_Monahans::TableCodeApply(uint8_t* page) {
  MonahansECC6Store(page, MainBytes(), m_spare_sz_bytes, static_cast<uint8_t>(m_dev_word_size));
}

BB_SCHEME_MODULE(108, "Monahans BBM", BBMgr_Monahans::Construct)
