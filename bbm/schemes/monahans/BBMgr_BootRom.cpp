#include "schemes/monahans/BBMgr_BootRom.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "schemes/monahans/BootRomBch.h"

namespace {
constexpr const char* kReservedSetting = "RBA area: Number of blocks";
}  // namespace

BBMgr_BootRom::BBMgr_BootRom(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_BootRom", THIS_MODULE}, BB_SCHEME_CTOR_ARGS),
      m_dwRsvAreaStart(0),
      m_bCalcECC(1),
      m_bRsvDownward(1) {
  m_dwRsvBlocks = 2 * dev_blocks / 100;
  m_dwRsvAreaStart = dev_blocks - m_dwRsvBlocks;
}

BadBlockMgr* BBMgr_BootRom::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_BootRom>(params); }

void BBMgr_BootRom::EarlySettingsRead() {
  // The code covers 2080 bytes: a page shorter than that has no place for it.
  if (m_page_sz_bytes < kBootRomEccData + kBootRomEccBytes)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Only Large page devices supportted by this BBM now");
}

void BBMgr_BootRom::PoolSettingsRead() {
  FlashProgAPI* api = m_prog_api_p;
  if (!api->SFValueGet(kReservedSetting, &m_dwRsvBlocks))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Missed Special Feature 'RBA area: Number of blocks'");
  PoolSizeCheck(kReservedSetting);
  uint32_t v = 0;
  if (api->SFValueGet("Reserved block direction", &v)) m_bRsvDownward = v == 1 ? 1 : 0;
  if (api->SFValueGet(m_spec_func_RBA_start, &v)) {
    m_dwRsvAreaStart = v;
    if (uint64_t{v} + m_dwRsvBlocks < m_dev_blocks) m_dwRsvAreaEnd = v + m_dwRsvBlocks;
  } else {
    m_dwRsvAreaStart = m_dwRsvAreaEnd - m_dwRsvBlocks;
  }
}

uint32_t BBMgr_BootRom::ReplacementOf(uint32_t dut, uint32_t rank) const {
  if (m_bRsvDownward) return MonahansRelocScheme::ReplacementOf(dut, rank);
  const uint64_t start = m_dwRsvAreaStart;
  uint64_t k = start + rank - 1;
  for (;;) {
    const uint64_t next = start + rank - 1 + ListedIn(dut, start, k + 1);
    if (next == k) return k < 0xFFFFFFFFu ? static_cast<uint32_t>(k) : 0xFFFFFFFFu;
    k = next;
  }
}

void BBMgr_BootRom::TableCodeApply(uint8_t* page) {
  uint8_t ecc[kBootRomEccBytes];
  CalBootRomEcc(page, ecc);
  BootRomEccStore(page, MainBytes(), ecc, static_cast<uint8_t>(m_dev_word_size));
}

BB_SCHEME_MODULE(225, "Boot Rom", BBMgr_BootRom::Construct)
