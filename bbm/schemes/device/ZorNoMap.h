// The boot-area remap of schemes 127 and 169: the image is confined to a boot area at the
// start of the chip whose size comes from the page geometry; its top blocks are a reserved
// pool, and a bad block of the user part goes to the pool block its rank among the chip's
// bad blocks names, counting down from the top of the boot area. Nothing describes the
// replacement on the chip: the boot loader finds it by the same rule.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class ZorNoMap : public BadBlockMgr {
 public:
  struct BootGeometry {
    uint32_t main_words;
    uint32_t pages_per_block;
    uint32_t boot_blocks;      // A
    uint32_t reserved_blocks;  // R
  };
  static const BootGeometry findNumBootBlocks[3];

  // Raises ERR_ADDRESS when no row of the table has the geometry.
  ZorNoMap(BB_SCHEME_CTOR_PARAMS);

  // The base, then the blocks from the pool up left out of programming.
  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base's answer, the count check of each DUT, then the maps.
  bool BadBlocksReadNotify() override;
  ~ZorNoMap() override;

  uint32_t m_dwBootAreaBlocks = 0;
  uint32_t m_dwReservedBlocks = 0;
  uint32_t* m_dwBlockMap[4] = {};

 protected:
  // True when DUT d's bad blocks are more than the scheme allows; text: the line to post.
  virtual bool TooManyBad(uint32_t dut, char* text, uint32_t size) = 0;
};
