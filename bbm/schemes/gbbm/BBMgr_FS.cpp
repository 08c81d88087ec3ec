#include "BBMgr_FS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

namespace {

// The scheme's raises name its file as the registry shows it.
constexpr const char* kFile = "..\\BBMgr_FS";
constexpr uint32_t kMapAt = 8;

uint8_t* PageAlloc(FlashProgAPI* api, uint8_t*& page, uint32_t bytes, const char* message, uint16_t line) {
  if (!page) page = static_cast<uint8_t*>(bytes ? api->MemAlloc(bytes) : nullptr);
  if (!page) api->ExceptionThrow(ERR_RUNTIME, line, kFile, message);
  return page;
}

void Post(FlashProgAPI* api, const char* format, int a, int b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  api->EvtLogPost(line);
}

}  // namespace

BBMgrFS::BBMgrFS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrFS::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrFS>(params); }

BBMgrFS::~BBMgrFS() {
  dbgprintf("BBMgrFS: dtor\n");
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_mapPage[d]) m_prog_api_p->MemFree(m_mapPage[d]);
    if (m_mapOut[d]) m_prog_api_p->MemFree(m_mapOut[d]);
  }
}

bool BBMgrFS::Initialize() {
  m_prog_api_p->EvtLogPost("No image page get.\n");
  m_usRBABlkAmount = m_blk_bad_max;
  BadBlockMgr::Initialize();
  m_mapPageBytes = (m_page_size + m_spare_size) * m_dev_word_size;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const bool fresh = !m_mapPage[d];
    PageAlloc(m_prog_api_p, m_mapPage[d], m_mapPageBytes, "Allocation of FS map Failed.", __LINE__);
    if (fresh) std::memset(m_mapPage[d], 0xFF, m_mapPageBytes);
    PageAlloc(m_prog_api_p, m_mapOut[d], m_mapPageBytes, "Allocation of FS map page 0 Failed.", __LINE__);
  }
  // Block 0 holds the map: it must be good, whatever the settings say.
  m_needed_good_blk_start = 0;
  m_needed_good_blk_size = 1;
  for (uint32_t& count : m_bad_blk_cnt) count = 0;
  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  char line[96];
  std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
                static_cast<int>(m_usRBABlkAmount));
  m_prog_api_p->EvtLogPost(line);
  Post(m_prog_api_p, "m_usUBAStartNo=%d", 0);
  if (m_img_blocks > m_dev_blocks) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, kFile, "Image blks exceed device blks");
  if (m_dev_blocks == 0) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, kFile, "UBA area exceeds device size.");
  // A budget above the device wraps the start; compared without wrap-around.
  if (uint64_t{m_usRBAStartNo} + m_usRBABlkAmount > m_dev_blocks || m_usRBABlkAmount > m_dev_blocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, kFile, "RBA area exceeds device size.");
  if (m_usRBAStartNo == 0) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, kFile, "UBA start block is in RBA area.");
  const uint64_t max_bytes = uint64_t{m_mapPageBytes} * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_blk;
  const uint32_t capped = static_cast<uint32_t>(std::min<uint64_t>(max_bytes, 0xFFFFFFFFu));
  std::snprintf(line, sizeof line, "Max user data size = %d bytes", static_cast<int>(capped));
  m_prog_api_p->EvtLogPost(line);
  UserDataSizeCheck(capped);
  return true;
}

uint32_t BBMgrFS::NumBlocksProgGet() { return std::min(m_img_blocks, m_dev_blocks - m_usRBABlkAmount); }

void BBMgrFS::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = logical < m_usRBAStartNo ? logical : logical + m_usRBABlkAmount;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      if (m_bad_blk_list[d][i].block == logical) phys[d] = m_bad_blk_list[d][i].extra;
  }
}

bool BBMgrFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return BMPBufferGenerate();
}

bool BBMgrFS::BMPBufferGenerate() {
  bool stop = false;
  const bool big_endian = m_dev_word_size == 2 && !m_prog_api_p->OptionGet(8);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t n = m_bad_blk_cnt[d];
    BadBlkTable* list = m_bad_blk_list[d];
    if (n > m_blk_bad_max) {
      Post(m_prog_api_p, "Reserved block array too small, too many bad blocks, need:%d blocks on DUT%d \n",
           static_cast<int>(n), static_cast<int>(d + 1));
      stop = !m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1) || stop;
      continue;
    }
    for (uint32_t i = 0; i < n; ++i)
      if (list[i].block == 0) {
        Post(m_prog_api_p, "Block 0 for map table is bad on DUT%d.", static_cast<int>(d + 1));
        stop = !m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 0) || stop;
        break;
      }
    // The k-th bad block gets the k-th good reserve block, passing the listed ones.
    uint16_t s = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t e = m_usRBAStartNo + k;
      for (uint32_t i = 0; i < n; ++i)
        if (list[i].block == e + s) ++s;
      list[k].extra = e + s;
    }
    uint8_t* page = m_mapPage[d];
    std::memset(page + kMapAt, 0xFF, m_mapPageBytes - kMapAt);
    for (uint32_t k = 0; k < n && kMapAt + 4 * k + 4 <= m_mapPageBytes; ++k) {
      const uint16_t pair[2] = {static_cast<uint16_t>(list[k].block), static_cast<uint16_t>(list[k].extra)};
      for (uint32_t h = 0; h < 2; ++h) {
        uint8_t* at = page + kMapAt + 4 * k + 2 * h;
        at[big_endian ? 1 : 0] = static_cast<uint8_t>(pair[h]);
        at[big_endian ? 0 : 1] = static_cast<uint8_t>(pair[h] >> 8);
      }
    }
  }
  return stop;
}

void BBMgrFS::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page != 0) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memcpy(m_mapOut[d], data[d], kMapAt);
    std::memcpy(m_mapOut[d] + kMapAt, m_mapPage[d] + kMapAt, m_mapPageBytes - kMapAt);
    data[d] = m_mapOut[d];
  }
}

BB_SCHEME_MODULE(11, "File System style", BBMgrFS::Construct)
