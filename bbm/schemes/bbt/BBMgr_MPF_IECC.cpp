/*
 * Runs the shared table family without a table format and adds a starting block for the chips'
 * internal ECC, which SettingsRead stores and QueryExpOnChipECCState answers from.
 */
#include "BBMgr_MPF_IECC.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr MpfTableDesc kIecc{.module = "BBMgr_MPF_IECC", .pre_prog_count = 0};
// Never used: the scan reads no page.
constexpr LinBBTReadRule kIeccReading{{LinBBT::SECTOR_FORM, 2, LinBBT::CODE_NONE, 0, LinBBT::SWAP_NONE},
                                      LinBBTReadRule::MIRROR_REFUSED,
                                      LinBBTReadRule::ANSWER_ALL_PAGES,
                                      nullptr};

}  // namespace

BBMgr_MPF_IECC::BBMgr_MPF_IECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_MpfTableFamily(kIecc, kIeccReading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MPF_IECC::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MPF_IECC>(params); }

void BBMgr_MPF_IECC::SettingsRead() {
  // Reset first, so no value of an earlier run remains when the setting is absent.
  m_ecc_start_block = 0;
  m_prog_api_p->SFValueGet("Internal ECC Starting Block #", &m_ecc_start_block);
  EvtLogPostF("BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", __DATE__, __TIME__,
              static_cast<int>(m_ecc_start_block), static_cast<int>(m_debug_level));
}

int BBMgr_MPF_IECC::QueryExpOnChipECCState(int logical_block) {
  // The sign is tested before the cast, because -1 would become a huge number and pass. With start
  // block 4, block 3 gives 0 and block 4 gives 15.
  return logical_block >= 0 && static_cast<uint32_t>(logical_block) >= m_ecc_start_block ? 15 : 0;
}

BB_SCHEME_MODULE(257, "MPF IECC", BBMgr_MPF_IECC::Construct)
