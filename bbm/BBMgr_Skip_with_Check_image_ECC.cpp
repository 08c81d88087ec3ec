#include "BBMgr_Skip_with_Check_image_ECC.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_Skip_with_Check_image_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_with_Check_image_ECC>(params);
}

bool BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return BadBlocksCheck(BLOCK0_EXEMPT); }

void BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) {
  if (logical != 0) {
    BBMgr_Skip::BlockNumTranslate(logical, phys, low);
    return;
  }
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = 0;
}

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

BB_SCHEME_MODULE(254, "Skip with Check image ECC", BBMgr_Skip_with_Check_image_ECC::Construct)
