// The reserved block area's place on the device and the image-area translation, shared by
// every scheme that keeps an image area and a reserved block area (RBA) at the device end,
// whatever its base class: the area checks, the count of image blocks, the translation of
// an image block with its replacement, and the words moved per page.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

// What the schemes keep in m_usRBAStartNo, m_usRBABlkAmount and m_usUBAStartNo.
struct RbaArea {
  uint32_t rba_start;
  uint32_t rba_blocks;
  uint32_t uba_start;  // the block that receives logical block 0
};

// The area checks, in this order, each ERR_RUNTIME raised with module: "Image blks exceed
// device blks", "UBA area exceeds device size.", "RBA area exceeds device size.", "RBA area
// is not at the end of the device", "UBA start block is in RBA area.".
void RbaAreaCheck(const BadBlockMgr& s, const char* module, const RbaArea& area);

// Logical image blocks: the image less the blocks below the UBA start and the RBA when it
// lies above the UBA start. An image that does not cover them is ERR_RUNTIME, as the
// count would wrap.
uint32_t RbaImageAreaBlocks(const BadBlockMgr& s, const char* module, const RbaArea& area);

// Image block logical (the caller has checked it is one) on every DUT: UBA start + logical,
// moved past the RBA when the RBA lies between; a listed bad block gives the replacement in
// the second word of its first list entry. A block beyond the device is ERR_RUNTIME
// "effective block number exceeds device size".
void RbaImageTranslate(const BadBlockMgr& s, const char* module, const RbaArea& area, uint32_t logical,
                       uint32_t phys[4]);

// Words programmed on a page: main, plus spare when the spare is programmed or the block
// is one of the scheme's own.
inline uint32_t RbaWordsProg(const BadBlockMgr& s, bool own_block) {
  return s.m_page_size + (s.m_prog_spare || own_block ? s.m_spare_size : 0);
}
// Words read back on a page: main, plus spare when the spare is programmed.
inline uint32_t RbaWordsRead(const BadBlockMgr& s) {
  return s.m_page_size + (s.m_prog_spare == 1 ? s.m_spare_size : 0);
}
