// Scheme 0, "None": the image block for block, bad blocks included; the engine handles
// bad blocks itself and nothing is checked at power-up.
#pragma once

#include "BadBlockMgr.h"

class BBMgr_None : public BadBlockMgr {
 public:
  // Reads "Bad Block Marker Offset": 1 moves the engine's marks to offset 48, which only a
  // main area of 2048 words allows (else ERR_RUNTIME).
  BBMgr_None(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;  // min(image blocks, device blocks)
  uint32_t NumBlocksReadGet() override;  // image blocks
  bool BadBlocksReadNotify() override;   // false: nothing is checked
  ~BBMgr_None() override;
};
