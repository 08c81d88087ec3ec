// Scheme 107, "Skip Bad Blocks within PrivateArea": the skip layout over the first
// "Blocks of Private Area" logical blocks only; large-page chips only.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Skip_PRA : public BBMgr_SkipLayout {
 public:
  BBMgr_Skip_PRA(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, the large-page check, then the required "Blocks of Private Area", at
  // most device blocks - the bad-block budget.
  bool Initialize() override;
  // min(image blocks, private blocks).
  uint32_t NumBlocksProgGet() override;
  ~BBMgr_Skip_PRA() override;

  uint32_t m_private_blocks;
};
