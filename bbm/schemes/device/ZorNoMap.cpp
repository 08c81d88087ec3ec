#include "ZorNoMap.h"

#include <cstdio>
#include <new>

#include "ErrorCodes.h"
#include "ProgAPI.h"
#include "Raise.h"

const ZorNoMap::BootGeometry ZorNoMap::findNumBootBlocks[3] = {
    {512, 32, 1024, 32}, {2048, 64, 512, 32}, {4096, 64, 256, 16}};

ZorNoMap::ZorNoMap(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  for (const BootGeometry& row : findNumBootBlocks)
    if (row.main_words == main_words && row.pages_per_block == pages_per_block)
      m_dwBootAreaBlocks = row.boot_blocks, m_dwReservedBlocks = row.reserved_blocks;
  if (!m_dwBootAreaBlocks)
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, "Device with these parameters is not found in table");
  for (uint32_t*& map : m_dwBlockMap) {
    map = new (std::nothrow) uint32_t[m_dwBootAreaBlocks];
    if (!map) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate memory");
    for (uint32_t j = 0; j < m_dwBootAreaBlocks; ++j) map[j] = j;
  }
}

ZorNoMap::~ZorNoMap() {
  for (uint32_t*& map : m_dwBlockMap) {
    delete[] map;
    map = nullptr;
  }
}

uint32_t ZorNoMap::NumBlocksProgGet() {
  const uint32_t room = m_dwBootAreaBlocks - m_dwReservedBlocks;
  return m_img_blocks < room ? m_img_blocks : room;
}

bool ZorNoMap::Initialize() {
  BadBlockMgr::Initialize();
  for (uint32_t b = m_dwBootAreaBlocks - m_dwReservedBlocks; b < m_dev_blocks; ++b)
    m_prog_api_p->SectorSelectSet(1, b, 0);
  return true;
}

void ZorNoMap::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_dwBootAreaBlocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_dwBlockMap[d][logical];
}

bool ZorNoMap::BadBlocksReadNotify() {
  bool result = BadBlockMgr::BadBlocksReadNotify();
  const uint32_t a = m_dwBootAreaBlocks, user = a - m_dwReservedBlocks;
  for (uint32_t d = 0; d < kDuts; ++d) {
    char text[96];
    if (TooManyBad(d, text, sizeof text)) {
      m_prog_api_p->EvtLogPost(text);
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) result = true;
    }
    const BadBlkTable* list = m_bad_blk_list[d];
    const uint32_t nb = m_bad_blk_cnt[d];
    uint32_t k = 0;  // listed blocks below j
    for (uint32_t j = 0; j < a; ++j) {
      const bool listed = k < nb && list[k].block == j;
      m_dwBlockMap[d][j] = j;
      if (listed) ++k;
      if (!listed || j >= user) continue;
      int64_t f = int64_t{a} - 1 - (k - 1);
      for (uint32_t i = nb; i-- > 0;)
        if (int64_t{list[i].block} >= f && list[i].block < a) --f;
      if (f < int64_t{user}) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, "Too many bad blocks in Device");
      m_dwBlockMap[d][j] = static_cast<uint32_t>(f);
    }
  }
  return result;
}
