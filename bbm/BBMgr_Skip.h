// Scheme 1, "Skip Bad Blocks": each logical block on the next good block of each chip,
// per chip, so every chip gets the image in the same order with its own bad blocks left
// out. The base of the skip family; other schemes call its translation directly.
#pragma once

#include "BadBlockMgr.h"

// The skip layout over the base's lists, shared by BBMgr_Skip and by every scheme that
// carries Skip's translation without deriving from it (such a scheme derives from this
// class in place of BadBlockMgr; the table order is the same as Skip's): the
// two-argument translation with low bound 0, Skip's block count, the read count
// through the table, and the three-argument translation, appended after the
// destructor, which raises ERR_ADDRESS (no message) for any DUT, active or not, whose
// result reaches the device end.
class BBMgr_SkipLayout : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override { BlockNumTranslate(logical, phys, 0); }
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  virtual void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) {
    SkipTranslate(logical, phys, low, SKIP_CHECK_ALL_DUTS);
  }
};

class BBMgr_Skip : public BBMgr_SkipLayout {
 public:
  using BBMgr_SkipLayout::BBMgr_SkipLayout;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  ~BBMgr_Skip() override;
};
