/*
 * Configures the table family for a pair of tables outside the partitions and supplies the pages
 * of the two blocks that hold them. PageDataGet asks ImagePage first, then overrides its answer in
 * the last two logical blocks only. Page 0 there gets a table built by TablePages, and the later
 * pages get no data at all.
 */
#include "BBMgr_GMPF_NFC_IMX27_BBT.h"

#include "BBSchemeRegistry.h"

namespace {

// pre_prog_count is 2 to match the two logical blocks that PageDataGet treats as table blocks; the
// two places have to change together.
constexpr MpfTableDesc kImx27{.module = "BBMgr_GMPF_NFC_IMX27_BBT",
                              .format = &BBMgr_GMPF_NFC_IMX27_BBT::kTableFormat,
                              .checks = MpfChecks::kAll,
                              .no_room_message = "There are no enough blocks for BBTs.",
                              .area = MpfTableArea::kLastFourBlocks,
                              .debug_setting = false,
                              .debug_default = 0,
                              .debug_reread = true,
                              .listing = MpfTableDesc::kListAtDebug,
                              .list_mapped = false,
                              .pre_prog_count = 2,
                              .pre_prog_line = "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d "};
constexpr LinBBTReadRule kImx27Reading{BBMgr_GMPF_NFC_IMX27_BBT::kTableFormat, LinBBTReadRule::MIRROR_UNTIL_FOUND,
                                       LinBBTReadRule::ANSWER_UNTIL_ALL_FOUND, MpfListedByDebugLevel};

}  // namespace

BBMgr_GMPF_NFC_IMX27_BBT::BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MpfTableFamily(kImx27, kImx27Reading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GMPF_NFC_IMX27_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GMPF_NFC_IMX27_BBT>(params);
}

void BBMgr_GMPF_NFC_IMX27_BBT::SettingsRead() {
  // The date and time are those of compiling this source file, so they do not move when only other
  // files are rebuilt.
  EvtLogPostF("BBMgr_GMPF_NFC_IMX27_BBT was built on %s %s", __DATE__, __TIME__);
}

void BBMgr_GMPF_NFC_IMX27_BBT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                           ImagePageInfo& info) {
  ImagePage(block, page, mode, data, info);
  if (block < m_dev_blocks - 2 || block >= m_dev_blocks) return;
  if (page == 0) return TablePages(block, kTableFormat, true, mode, data);
  // Gang mode takes one page for all DUTs from data[0], so clearing that entry is enough to drop
  // the image's page. A blank buffer here would make it an erased page to program instead of none.
  mode = DATA_MODE_GANG;
  data[0] = nullptr;
}

BB_SCHEME_MODULE(270, "Generic MPF IMX27 BBT", BBMgr_GMPF_NFC_IMX27_BBT::Construct)
