// Scheme 72, "Quorvane Mode5 style": the bad-block list layout under "NAND002GMODE5", a
// 16-bit count; an image smaller than the chip's room gives its own last block to the list.
#pragma once

#include "QuorvaneListLayout.h"

class BBMgr_MODE5 : public QuorvaneListLayout {
 public:
  BBMgr_MODE5(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, then the last logical block selected for programming and erasing.
  bool Initialize() override;
  uint32_t NumBlocksProgGet() override;
};
