/*
 * Configures the table family for the four-sector Reed-Solomon format and adds only a log line of
 * its own. Page data comes from the inherited code, steered by the descriptor and reading rule
 * that the constructor passes on.
 */
#include "BBMgr_GMPF_NFC_IMX35_BBT.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr MpfTableDesc kImx35{.module = "BBMgr_GMPF_NFC_IMX35_BBT",
                              .format = &BBMgr_GMPF_NFC_IMX35_BBT::kTableFormat,
                              .area = MpfTableArea::kLastPartitionTop,
                              .bbt_setting = true,
                              .mapped_not_used = true,
                              .page_line_always = true};
constexpr LinBBTReadRule kImx35Reading{BBMgr_GMPF_NFC_IMX35_BBT::kTableFormat, LinBBTReadRule::MIRROR_REFUSED,
                                       LinBBTReadRule::ANSWER_ALL_PAGES, MpfListedByDebugLevelOffset};

}  // namespace

BBMgr_GMPF_NFC_IMX35_BBT::BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MpfTableFamily(kImx35, kImx35Reading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GMPF_NFC_IMX35_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GMPF_NFC_IMX35_BBT>(params);
}

void BBMgr_GMPF_NFC_IMX35_BBT::SettingsRead() {
  // The text logs BBMgr_GMPF_NFC_BBT_ECC, not the class name, so search logs for that. The casts
  // give the variadic call the int that %d expects, and both members are printed as they stand at
  // this call.
  EvtLogPostF("BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
              static_cast<int>(m_bbt_enabled), static_cast<int>(m_debug_level));
}

BB_SCHEME_MODULE(220, "Generic MPF NFC BBT ECC", BBMgr_GMPF_NFC_IMX35_BBT::Construct)
