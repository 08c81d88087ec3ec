#include "BBMgr_ZOR_No_Map.h"

#include <cstdio>

#include "BBSchemeRegistry.h"

BadBlockMgr* BBMgrZOR_No_Map::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrZOR_No_Map>(params); }

bool BBMgrZOR_No_Map::TooManyBad(uint32_t dut, char* text, uint32_t size) {
  if (m_bad_blk_cnt[dut] <= m_dwReservedBlocks) return false;
  std::snprintf(text, size, "Too many bad blocks in SKT%d (%d bad blks)", static_cast<int>(4 - dut),
                static_cast<int>(m_bad_blk_cnt[dut]));
  return true;
}

BB_SCHEME_MODULE(127, "ZOR No Map style", BBMgrZOR_No_Map::Construct)
