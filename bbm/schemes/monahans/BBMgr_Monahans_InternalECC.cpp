/*
 * Keeps the relocation table page clear of the spare bytes that the chips' own ECC fills in.
 */
#include "schemes/monahans/BBMgr_Monahans_InternalECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"

BBMgr_Monahans_InternalECC::BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_Monahans_InternalECC", THIS_MODULE}, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Monahans_InternalECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Monahans_InternalECC>(params);
}

void BBMgr_Monahans_InternalECC::InternalEccFieldsClear(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes) {
  // With 2048 main and 64 spare bytes, j runs from 0 to 3 and fills bytes 2056-2063 through
  // 2104-2111. A sector without a full 16-byte spare slice is left alone.
  for (uint32_t j = 0; 512 * (j + 1) <= main_bytes && 16 * (j + 1) <= spare_bytes; ++j)
    std::memset(page + main_bytes + 8 + 16 * j, 0xFF, 8);
}

BB_SCHEME_MODULE(230, "Monahans with InternalECC", BBMgr_Monahans_InternalECC::Construct)
