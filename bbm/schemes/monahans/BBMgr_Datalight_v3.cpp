#include "schemes/monahans/BBMgr_Datalight_v3.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

BBMgrDatalight_v3::BBMgrDatalight_v3(BB_SCHEME_CTOR_PARAMS) : DatalightMapScheme(THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgrDatalight_v3::BBMgrDatalight_v3(const char* file, BB_SCHEME_CTOR_PARAMS)
    : DatalightMapScheme(file, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrDatalight_v3::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrDatalight_v3>(params); }

BBMgrDatalight_v3::~BBMgrDatalight_v3() { dbgprintf("BBMgrDatalight_v3: dtor\n"); }

bool BBMgrDatalight_v3::Initialize() {
  MapAreaInitialize();
  return true;
}

bool BBMgrDatalight_v3::BadBlocksReadNotify() { return MapsBuild(); }

bool BBMgrDatalight_v3::BMPBufferGenerate() {
  const uint32_t entries = MapEntries();
  uint32_t* map = static_cast<uint32_t*>(m_prog_api_p->MemAlloc(entries ? 4 * entries : 4));
  if (!map) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Malloc is not successful.");
  struct Back {
    FlashProgAPI* api;
    uint32_t* map;
    ~Back() { api->MemFree(map); }
  } back{m_prog_api_p, map};
  bool refused = false;
  const DatalightBMPv3Fields fields{m_dev_blocks - m_rba_blocks,
                                    DatalightBlockSizeCode(m_mainarea_sz_bytes * m_pages_per_blk), m_rba_blocks};
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(map, 0xFF, 4 * std::size_t{entries});
    if (MapRoomCheck(d, m_bad_blk_cnt[d])) refused = true;
    m_map_block[d] = BlockMapGenerate(static_cast<int>(d), map, true) - 1;
    MapPagesWrite(d, fields, map);
  }
  return refused;
}

uint32_t BBMgrDatalight_v3::BlockMapGenerate(int dut, uint32_t* map, bool fromTop) {
  const uint32_t d = static_cast<uint32_t>(dut);
  const uint32_t last = m_last_block, rba = m_dev_blocks - m_rba_blocks;
  for (uint32_t k = 0; k < MapEntries(); ++k) map[k] = kMapFree;
  char line[64];
  const BadBlkTable* list = m_bad_blk_list[d];
  for (uint32_t i = m_bad_blk_cnt[d]; i-- > 0 && list[i].block >= rba;) {
    MapSet(map, last - list[i].block, kMapBad);
    std::snprintf(line, sizeof line, "RBA area bad blocks - Skt:%X Index:%X", d, last - list[i].block);
    m_prog_api_p->EvtLogPost(line);
  }
  uint32_t result = last;
  for (uint32_t k = 0; uint64_t{k} + 2 < m_rba_blocks; ++k) {
    if (MapGet(map, k) == kMapFree && MapGet(map, k + 1) == kMapFree) {
      MapSet(map, k, kMapOwn);
      MapSet(map, k + 1, kMapOwn);
      result = last - k;
      break;
    }
  }
  int64_t cursor = fromTop ? int64_t{last} : int64_t{result} - 2;
  for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
    const uint32_t bad = list[i].block;
    if (bad >= rba) continue;
    while (cursor >= int64_t{rba} && MapGet(map, last - static_cast<uint32_t>(cursor)) != kMapFree) --cursor;
    if (cursor < int64_t{rba})
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "BlockMapGenerate found too many blocks!\n");
    const uint32_t place = static_cast<uint32_t>(cursor);
    m_bad_blk_list[d][i].extra = place;
    MapSet(map, last - place, bad | 0x80000000u);
    std::snprintf(line, sizeof line, "Main Area bad blocks - Skt:%x Index:%X", d, last - place);
    m_prog_api_p->EvtLogPost(line);
    --cursor;
  }
  return result;
}

BB_SCHEME_MODULE(76, "Datalight FlashFX Pro 3.0", BBMgrDatalight_v3::Construct)
