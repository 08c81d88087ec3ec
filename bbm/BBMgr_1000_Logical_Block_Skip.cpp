#include "BBMgr_1000_Logical_Block_Skip.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

constexpr ZoneSkipLayout kLayout{1};
constexpr uint32_t kZoneBadLimit = 22;

}  // namespace

BBMgr_1000_Logical_Block_Skip::BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ZoneSkip(kLayout, BB_SCHEME_CTOR_ARGS) {
  ZonesCount();
  MarkerOffsetSettingApply(53);
}

BadBlockMgr* BBMgr_1000_Logical_Block_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_1000_Logical_Block_Skip>(params);
}

bool BBMgr_1000_Logical_Block_Skip::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool refused = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    for (uint32_t zone = 0; zone < m_zones; ++zone) {
      const uint32_t count = ListedBetween(d, zone * kZoneBlocks, (zone + 1) * kZoneBlocks - 1);
      if (count <= kZoneBadLimit) continue;
      char message[80];
      std::snprintf(message, sizeof message, "Too many bad blocks in DUT%d (Zone %d: %d blks)", static_cast<int>(d + 1),
                    static_cast<int>(zone), static_cast<int>(count));
      m_prog_api_p->EvtLogPost(message);
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) refused = true;
      break;
    }
  }
  return refused;
}

BBMgr_1000_Logical_Block_Skip::~BBMgr_1000_Logical_Block_Skip() { dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n"); }

BB_SCHEME_MODULE(21, "1000 Logical Block Skip", BBMgr_1000_Logical_Block_Skip::Construct)
