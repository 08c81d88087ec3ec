// Scheme 53, "Quorvane Mode4 style": the bad-block list layout under "NAND128MMODE4", one
// count byte; the list block always comes after the image.
#pragma once

#include "QuorvaneListLayout.h"

class BBMgr_MODE4 : public QuorvaneListLayout {
 public:
  BBMgr_MODE4(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  uint32_t NumBlocksProgGet() override { return ImageRoom() + (HasListBlock() ? 1 : 0); }
};
