#include "BBMgr_ZOR_No_Map_Config.h"

#include <cstdio>

#include "BBSchemeRegistry.h"

BadBlockMgr* BBMgrZOR_No_Map_Config::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgrZOR_No_Map_Config>(params);
}

bool BBMgrZOR_No_Map_Config::Initialize() {
  ZorNoMap::Initialize();
  m_prog_api_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &m_dwAllowableBadBlocks);
  return true;
}

bool BBMgrZOR_No_Map_Config::TooManyBad(uint32_t dut, char* text, uint32_t size) {
  const uint32_t in_boot = ListedBetween(dut, 0, m_dwBootAreaBlocks - 1);
  if (in_boot <= m_dwAllowableBadBlocks) return false;
  std::snprintf(text, size, "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)", static_cast<int>(4 - dut),
                static_cast<int>(in_boot));
  return true;
}

BB_SCHEME_MODULE(169, "ZOR No Map Config style", BBMgrZOR_No_Map_Config::Construct)
