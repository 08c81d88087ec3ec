// Scheme 209, "Block 0 Only": the skip layout with the job cut down to block 0; the last
// block takes part too when the host selects it, and then lies in each chip's last good
// block. The count is not reduced by the bad-block budget.
#pragma once

#include "BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  BBMgr_Block0OnlyType(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base's, then block 0 selected and blocks 1 to the last but one deselected for
  // program, verify and read, committed; the last block keeps the host's selection.
  bool Initialize() override;
  // min(device blocks, image blocks).
  uint32_t NumBlocksProgGet() override;
  ~BBMgr_Block0OnlyType() override;
  // The last block: each DUT's last good block. Any other: the skip translation.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) override;
  using BBMgr_Skip::BlockNumTranslate;
};
