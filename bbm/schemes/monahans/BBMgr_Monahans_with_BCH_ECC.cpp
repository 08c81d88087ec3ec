/*
 * Computes the boot ROM's parity for the finished table page and stores it in the spare area. On
 * x16 the calculation runs over a byte-swapped copy, while the page itself keeps its order.
 */
#include "schemes/monahans/BBMgr_Monahans_with_BCH_ECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "schemes/monahans/BootRomBch.h"

void SwapHLBytes_0(uint8_t* data, uint32_t length) {
  // The bound i + 1 < length leaves the last byte of an odd length in place and does nothing for
  // lengths 0 and 1.
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    const uint8_t high = data[i];
    data[i] = data[i + 1];
    data[i + 1] = high;
  }
}

BBMgr_Monahans_with_BCH_ECC::BBMgr_Monahans_with_BCH_ECC(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_Monahans", THIS_MODULE}, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Monahans_with_BCH_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Monahans_with_BCH_ECC>(params);
}

void BBMgr_Monahans_with_BCH_ECC::EarlySettingsRead() {
  // Data and parity must both fit in main plus spare bytes: a 2048 + 64 page passes, a 512 + 16
  // page is refused.
  if (m_page_sz_bytes < kBootRomEccData + kBootRomEccBytes)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Only Large page devices supportted by this BBM now");
}

void BBMgr_Monahans_with_BCH_ECC::TableCodeApply(uint8_t* page) {
  uint8_t ecc[kBootRomEccBytes];
  if (m_dev_word_size == 1) {
    CalBootRomEcc(page, ecc);
  } else {
    // Swapping in place would change the table that is to be programmed, so the swap is done on a
    // copy that lives just for the calculation.
    uint8_t* copy = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_page_sz_bytes));
    if (!copy) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), reserved_pool::kMemoryMessage);
    std::memcpy(copy, page, m_page_sz_bytes);
    SwapHLBytes_0(copy, m_page_sz_bytes);
    CalBootRomEcc(copy, ecc);
    m_prog_api_p->MemFree(copy);
  }
  // The word size goes along because the parity was computed in swapped order on x16 and its
  // storage depends on the bus too.
  BootRomEccStore(page, MainBytes(), ecc, static_cast<uint8_t>(m_dev_word_size));
}

BB_SCHEME_MODULE(248, "Monahans with BCH ECC", BBMgr_Monahans_with_BCH_ECC::Construct)
