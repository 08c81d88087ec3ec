/*
 * Sets up the table family for this scheme and overrides what the device's last two logical blocks
 * are programmed with. The constructor hands the base a descriptor for layout and messages and a
 * rule for reading tables back. PageDataGet starts from the image's page and replaces it in those
 * two blocks, with a table on page 0 and blank pages after it. The registration at the end ties
 * the scheme number to Construct.
 */
#include "BBMgr_GMPF_NFC_IMX25_BBT.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

// The two block-count messages take their arguments in different orders: shortage_format wants
// part then DUT, too_many_format wants the bad count first. Keep the conversions as they are when
// rewording.
constexpr MpfTableDesc kImx25{.module = "BBMgr_GMPF_NFC_IMX25_BBT",
                              .format = &BBMgr_GMPF_NFC_IMX25_BBT::kTableFormat,
                              .length_message = "Partition length exceeds part size.",
                              .end_at_device_passes = true,
                              .area = MpfTableArea::kLastPartitionFour,
                              .shortage_format = "Not enough blocks in part %d on DUT%d \n",
                              .too_many_format = "Too many bad (%d) blocks in part %d on DUT%d",
                              .end_assert = "assert failed: endPart < m_dev_blocks",
                              .width_message = "device data width specified niether 16 nor 8!?",
                              .imx25_marks = true,
                              .debug_setting = false,
                              .debug_default = 0,
                              .listing = MpfTableDesc::kListNever,
                              .pre_prog_count = 0,
                              .pre_prog_line = "PreProgram (BB-table) Block # %d \n"};
// Names the same kTableFormat as the descriptor, so a change of format in the header reaches both
// writing and scanning.
constexpr LinBBTReadRule kImx25Reading{BBMgr_GMPF_NFC_IMX25_BBT::kTableFormat, LinBBTReadRule::MIRROR_REFUSED,
                                       LinBBTReadRule::ANSWER_ALL_PAGES, MpfListedSelectPageBlock};

}  // namespace

BBMgr_GMPF_NFC_IMX25_BBT::BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MpfTableFamily(kImx25, kImx25Reading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GMPF_NFC_IMX25_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GMPF_NFC_IMX25_BBT>(params);
}

void BBMgr_GMPF_NFC_IMX25_BBT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                           ImagePageInfo& info) {
  ImagePage(block, page, mode, data, info);
  // With 4096 blocks only 4094 and 4095 pass; an index at or past the device end keeps what
  // ImagePage gave.
  if (block < m_dev_blocks - 2 || block >= m_dev_blocks) return;
  if (page != 0) return BlankPages(mode, data);
  dbgprintf("PageDataGet Blk:%d P:%d S:%d\n", static_cast<int>(block), static_cast<int>(page),
            static_cast<int>(m_page_sz_bytes));
  TablePages(block, kTableFormat, false, mode, data);
}

BB_SCHEME_MODULE(252, "Generic MPF NFC IMX25 BBT", BBMgr_GMPF_NFC_IMX25_BBT::Construct)
