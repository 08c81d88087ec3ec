/*
 * Configures the shared table family through two constants, one for writing tables and one for
 * reading them back; the only behaviour added here is a log line.
 */
#include "BBMgr_MPF_MECC.h"

#include "BBSchemeRegistry.h"

namespace {

// Both descriptions use the same kTableFormat, so a table written by one run can be recognised by
// the next. Change the layout there, not in one of them.
constexpr MpfTableDesc kMecc{.module = "BBMgr_MPF_MECC",
                             .format = &BBMgr_MPF_MECC::kTableFormat,
                             .area = MpfTableArea::kLastPartitionTop,
                             .bbt_setting = true};
constexpr LinBBTReadRule kMeccReading{BBMgr_MPF_MECC::kTableFormat, LinBBTReadRule::MIRROR_REFUSED,
                                      LinBBTReadRule::ANSWER_ALL_PAGES, MpfListedEnableAtDebug};

}  // namespace

BBMgr_MPF_MECC::BBMgr_MPF_MECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_MpfTableFamily(kMecc, kMeccReading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MPF_MECC::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MPF_MECC>(params); }

void BBMgr_MPF_MECC::SettingsRead() {
  EvtLogPostF("BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
              static_cast<int>(m_bbt_enabled), static_cast<int>(m_debug_level));
}

BB_SCHEME_MODULE(234, "MPF MECC", BBMgr_MPF_MECC::Construct)
