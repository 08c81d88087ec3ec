// Scheme 254, "Skip with Check image ECC": the skip layout with logical block 0 pinned
// to physical block 0, even when that block is bad, so block 0 is exempt from the
// power-up checks; Erase goes block by block through the translation.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's checks with a bad block 0 left out of them.
  bool BadBlocksReadNotify() override;
  bool NeedBBMStyleErase() override { return true; }
  ~BBMgr_Skip_with_Check_image_ECC() override;
  // Logical 0 gives physical 0 on every DUT; any other block the skip translation, in
  // which a bad block 0 counts as any other.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) override;
  using BBMgr_Skip::BlockNumTranslate;
};
