#include "BBMgr_ReadBack.h"

#include <cstdarg>
#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constexpr const char* kBangs = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";  // 58

}  // namespace

BadBlockMgr* BBMgr_ReadBack::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_ReadBack>(params); }

BBMgr_ReadBack::~BBMgr_ReadBack() {
  dbgprintf("BBMgr_ReadBack: dtor\n");
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

bool BBMgr_ReadBack::Initialize() {
  EvtLogPostF("BBMgr_ReadBack::Initialize()\n");
  EvtLogPostF("\n%s\n", kBangs);
  EvtLogPostF("This BBM can only be used for 'Load Master' or 'Read Job'\n");
  EvtLogPostF("If you machine get dead while read or verify, Please ask Tarvolen Algo Engineer\n");
  EvtLogPostF(
      "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
  EvtLogPostF("\nAnd, it's prefered to close the 'partial download' feature\n");
  EvtLogPostF("%s\n\n", kBangs);
  BadBlockMgr::Initialize();
  m_read_bad_blocks = 0;
  m_move_read_blocks = 0;
  m_read_from_block = 0;
  m_total_read_blocks = DefaultWindow();
  m_no_special_mark = 1;
  WindowSettingsRead();
  MarkSettingsRead();
  SummaryPost();
  return true;
}

void BBMgr_ReadBack::WindowSettingsRead() {
  uint32_t v = 0;
  if (m_prog_api_p->SFValueGet("BBM RB: Read Bad Blocks", &v)) m_read_bad_blocks = v != 0;
  if (m_prog_api_p->SFValueGet("BBM RB: Move Read Blocks", &v)) m_move_read_blocks = v != 0;
  // Moved windows may start anywhere on the chip, others inside the image.
  const uint32_t from_limit = m_move_read_blocks ? m_dev_blocks : DefaultWindow();
  if (m_prog_api_p->SFValueGet("BBM RB: Read Chip Blocks From", &v)) m_read_from_block = v < from_limit ? v : 0;
  // The window is checked against the chip with or without the setting: a start alone
  // must not move it past the device end.
  uint32_t total = m_total_read_blocks;
  m_prog_api_p->SFValueGet("BBM RB: Total Read Blocks", &total);
  const uint32_t from = m_read_from_block;
  if (m_move_read_blocks) {
    const bool fits = total != 0 && total <= m_img_blocks && uint64_t{from} + total <= m_dev_blocks;
    m_total_read_blocks = fits ? total : m_dev_blocks - from;
    if (m_total_read_blocks > m_img_blocks) m_total_read_blocks = m_img_blocks;
  } else {
    const bool fits = total != 0 && uint64_t{from} + total <= DefaultWindow();
    m_total_read_blocks = fits ? total : DefaultWindow() - from;
  }
}

void BBMgr_ReadBack::MarkSettingsRead() {
  uint32_t style = 0;
  if (!m_prog_api_p->SFValueGet("BBM RB: BB Mark Style", &style)) return;
  m_no_special_mark = style == 0;
  if (style == 0) return;
  // Any other code is one the engine does not know (15 would even end the table).
  if (style < kStyleMin || style > kStyleMax)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "'BBM RB: BB Mark Style' has bad value");
  uint32_t location = 0;
  if (!m_prog_api_p->SFValueGet("BBM RB: BB Mark Location", &location))
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "'BBM RB: BB Mark Location' missed");
  if (location >= m_spare_size) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "'BBM RB: BB Mark Location' has bad value");
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
  m_special_bbmark = SpecialBBmarkTableBuild(m_prog_api_p, m_spare_size + 1);
  if (!m_special_bbmark) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  // From the top down, so that no entry is set past an end mark already written.
  for (uint32_t i = m_spare_size - 1; i > location; --i)
    SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, i, kSpecialBBmarkEnd, __LINE__, THIS_MODULE,
                          "'BBM RB: BB Mark Location' has bad value");
  SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, location, static_cast<uint16_t>(style), __LINE__, THIS_MODULE,
                        "'BBM RB: BB Mark Location' has bad value");
  EvtLogPostF("BB mark located at #%dth of spare area, style is 0x%X\n", static_cast<int>(location),
              static_cast<unsigned>(style));
}

void BBMgr_ReadBack::SummaryPost() {
  const int from = static_cast<int>(m_read_from_block);
  const int last = static_cast<int>(m_read_from_block + m_total_read_blocks - 1);
  EvtLogPostF("\nAccording the default settings and/or the special feature settings, \n");
  EvtLogPostF("This BBM will work as below information: \n");
  if (m_read_bad_blocks) {
    EvtLogPostF("As enabled to read the bad block, Please pay attention to the below settings:\n");
    EvtLogPostF("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
    EvtLogPostF("___2nd, Verify may have errors because of the error-bits;\n\n");
  }
  EvtLogPostF(
      "Only blocks #%dth ~ #%dth of the chip will be read and other location of the image file is meaningless\n", from,
      last);
  if (m_move_read_blocks)
    EvtLogPostF("#%dth ~ #%dth blocks of the chip will located from 0th ~ #%dth blocks of the image file.\n", from,
                last, static_cast<int>(m_total_read_blocks - 1));
  else
    EvtLogPostF("#%dth ~ #%dth blocks of the chip will located at the same location of the image file.\n", from, last);
  EvtLogPostF(
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

uint32_t BBMgr_ReadBack::NumBlocksProgGet() { return m_move_read_blocks ? m_total_read_blocks : DefaultWindow(); }

void BBMgr_ReadBack::BlockNumTranslate(uint32_t block, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = ChipBlock(block);
    if (!Skipped(d, block)) continue;
    // Nothing is read from it: PageDataGetRead gives no data for the block.
    phys[d] = 0;
    dbgprintf("BlockNumTranslate Bad block at dut #%d, block #%d\n", static_cast<int>(d), static_cast<int>(block));
  }
}

void BBMgr_ReadBack::PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) {
  data = nullptr;
  if (m_move_read_blocks ? block >= m_total_read_blocks
                         : block < m_read_from_block || block - m_read_from_block >= m_total_read_blocks) {
    if (page == 0)
      dbgprintf(
          m_move_read_blocks ? "PageDataGetRead Block #%d over range B\n" : "PageDataGetRead Block #%d over range A\n",
          static_cast<int>(block));
    return;
  }
  BadBlockMgr::PageDataGetRead(block, page, data, info);
  for (uint32_t d = 0; d < kDuts && data; ++d) {
    if (!Skipped(d, block)) continue;
    data = nullptr;
    if (page == 0)
      dbgprintf("PageDataGetRead Bad block at dut #%d, block #%d\n", static_cast<int>(d), static_cast<int>(block));
  }
}

void BBMgr_ReadBack::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  uint8_t* read = nullptr;
  PageDataGetRead(block, page, read, info);
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = read;
}

BB_SCHEME_MODULE(140, "BBM_ReadBack", BBMgr_ReadBack::Construct)
