#include "BBMgr_MTK_Android_NAND_6516.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kDefaultMarkPosSetting = 0x0FFFFFFFu;
constexpr uint32_t kTextSwapBytes = 42;  // the text, its zero and one byte more: whole pairs

constexpr BBMgr_MTK6516::Edition kMtk6516{true, "BBMgr_MTK6516::Initialize\n", 24};

}  // namespace

const char BBMgr_MTK6516::MARK[41] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

BBMgr_MTK6516::BBMgr_MTK6516(BB_SCHEME_CTOR_PARAMS) : BBMgr_MTK6516(kMtk6516, BB_SCHEME_CTOR_ARGS) {}

BBMgr_MTK6516::BBMgr_MTK6516(const Edition& edition, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS),
      m_record(edition.record),
      m_init_trace(edition.init_trace),
      m_default_mark_pos(edition.default_mark_pos) {}

BBMgr_MTK6516::~BBMgr_MTK6516() {
  for (uint8_t*& buffer : m_bbRecord) {
    if (buffer) m_prog_api_p->MemFree(buffer);
    buffer = nullptr;
  }
  dbgprintf("BBMgr_MTK6516: dtor\n");
}

BadBlockMgr* BBMgr_MTK6516::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK6516>(params); }

bool BBMgr_MTK6516::Initialize() {
  BBMgr_Skip::Initialize();
  uint32_t pos = kDefaultMarkPosSetting;
  m_prog_api_p->SFValueGet("BB: mark position", &pos);
  m_markPos = pos == kDefaultMarkPosSetting ? m_default_mark_pos : pos;
  // The zero byte goes to spare byte 2 * position: it must lie inside the page.
  if (m_record && uint64_t{m_markPos} * 2 >= m_spare_sz_bytes)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Invalid setting for \"BB: mark position\"");
  for (uint8_t*& buffer : m_bbRecord) {
    if (buffer) continue;
    buffer = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_page_sz_bytes));
    if (!buffer) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
    std::memset(buffer, 0, m_page_sz_bytes);
  }
  if (m_record) {
    m_markBlock = static_cast<uint16_t>(NumBlocksProgGet() - 1);
    m_prog_api_p->SectorSelectSet(1, m_markBlock, 1);
    m_prog_api_p->SectorSelectCommit();
  }
  dbgprintf("%s", m_init_trace);
  return true;
}

void BBMgr_MTK6516::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) {
  if (m_record && logical == m_markBlock) {
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_dev_blocks - 1;
    return;
  }
  SkipTranslate(logical, phys, low, SKIP_CHECK_ALL_DUTS);
}

void BBMgr_MTK6516::SwapBuff(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; i += 2) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

void BBMgr_MTK6516::RecordPageFill(uint8_t* page, uint32_t index) {
  std::memset(page, 0xFF, m_page_sz_bytes);
  const uint32_t p = m_pages_per_blk;
  if (index != 0 && index != 1 && index + 4 != p && index + 2 != p) return;
  std::memcpy(page, MARK, sizeof MARK);
  page[m_mainarea_sz_bytes + 2 * m_markPos] = 0x00;
  if (m_bus_width == 16) SwapBuff(page, kTextSwapBytes);
}

void BBMgr_MTK6516::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_GANG;
  if (!m_record || block != m_markBlock) return;
  // The record is built in the scheme's own buffers: the image window is the host's.
  if (page + 1 == m_pages_per_blk && m_bSetBBTable) {
    for (uint32_t d = 0; d < kDuts; ++d) {
      uint8_t* rec = m_bbRecord[d];
      std::memset(rec, 0, m_page_sz_bytes);
      const uint32_t n = m_bad_blk_cnt[d] < m_page_sz_bytes / 4 ? m_bad_blk_cnt[d] : m_page_sz_bytes / 4;
      for (uint32_t i = 0; i < n; ++i)
        for (uint32_t b = 0; b < 4; ++b) rec[4 * i + b] = static_cast<uint8_t>(m_bad_blk_list[d][i].block >> (24 - 8 * b));
      data[d] = rec;
    }
    mode = DATA_MODE_SET;
    return;
  }
  RecordPageFill(m_bbRecord[0], page);
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_bbRecord[0];
}

bool BBMgr_MTK6516::BadBlocksReadNotify() {
  m_bSetBBTable = 0;
  bool stop = BBMgr_Skip::BadBlocksReadNotify();
  // The record owns the last block: a socket whose skip layout reaches it would lose the
  // image's last block there.
  for (uint32_t d = 0; d < kDuts && m_record && !stop && m_markBlock > 0; ++d) {
    uint32_t phys = m_markBlock - 1, low = 0;
    for (uint32_t k; (k = ListedBetween(d, low, phys)) != 0 && phys < m_dev_blocks;) low = phys + 1, phys += k;
    if (phys < m_dev_blocks - 1) continue;
    char text[64];
    std::snprintf(text, sizeof text, "Image reaches the record block on Skt%d", static_cast<int>(SocketNumChange(d + 1)));
    m_prog_api_p->EvtLogPost(text);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
  }
  if (m_record) dbgprintf("MARK = %s\n", MARK);
  m_bSetBBTable = 1;
  if (m_record) dbgprintf("m_bSetBBTable = %d\n", m_bSetBBTable);
  return stop;
}

BB_SCHEME_MODULE(238, "MTK Android Nand Writer 6516", BBMgr_MTK6516::Construct)
