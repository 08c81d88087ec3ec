#include "BBMgr_GBBM2.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {
constexpr GbbmSetDesc kSet = {};
static_assert(GbbmSetDescValid(kSet));
}  // namespace

BBMgr_GBBM2::BBMgr_GBBM2(BB_SCHEME_CTOR_PARAMS) : BBMgr_GbbmFamily(kSet, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GBBM2::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_GBBM2>(params); }

BBMgr_GBBM2::~BBMgr_GBBM2() { dbgprintf("BBMgr_GBBM2: dtor\n"); }

bool BBMgr_GBBM2::Initialize() {
  BudgetRead();
  BuffersAllocate(nullptr);
  AreaRead();
  Setting(kOsStart);
  Setting(kOsBlocks);
  UnlockedPost();
  AreaCheck();
  ControlBlocksSelect(NumBlocksReadGet(), NumBlocksProgGet() - NumBlocksReadGet());
  return true;
}

void BBMgr_GBBM2::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo& info) {
  const int k = ControlBlockIndex(block, page);
  if (k < 0) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (k == 1) return SetBlank(mode, data);
  const uint8_t header = k == 0 ? 0 : 2;
  const uint8_t map = k == 0 ? 3 : 4;
  switch (m_page_size) {
    case 512:
      if (page < 2) return SetPage(mode, data, header);
      if (page >= 4) return SetPage(mode, data, map);
      // The locked-area control block keeps the image's own pages 2 and 3.
      if (k == 2) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
      return SetBlank(mode, data);
    case 1024:
      if (page == 1) return SetComposed(mode, data, nullptr, GbbmMapTwice(map));
      if (page > 1) return SetBlank(mode, data);
      if (k == 0) return SetComposed(mode, data, nullptr, GbbmHeaderTwice(0));
      {
        // Page 0 of the locked-area control block is the image's, its first two sectors
        // the header's.
        uint8_t* image[4];
        BadBlockMgr::PageDataGet(block, 0, mode, image, info);
        return SetComposed(mode, data, image[0], GbbmPairs({GbbmSet(2), GbbmSet(2)}, {kGbbmKeep, kGbbmKeep}));
      }
    case 2048: HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Under development."); return;
    default: PageSizeRefuse();
  }
}

BB_SCHEME_MODULE(33, "Samsung GBBM2", BBMgr_GBBM2::Construct)
