// The QiFFS map page: what the file system reads to learn which blocks of the reserved
// region at the top of the chip are free, bad, map blocks, or hold the data of a bad
// block of the image area. 512 bytes, fields least significant byte first:
//   0-3     magic 0E C7 B3 5D
//   4-11    header words (the writer's)
//   12 + 4i slot i, block R + i of the region: a 24-bit value, then 00 (FF FF FF FF past it)
//   492-507 zero
//   508-511 the sum modulo 2^32 of the 127 words of bytes 0-507
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

constexpr uint32_t kQiffsMapBytes = 512;
constexpr uint32_t kQiffsSlots = 120;  // bytes 12 to 491
constexpr uint32_t kQiffsFree = 0xFFFFFF;
constexpr uint32_t kQiffsMapBlock = 0xFFFFFC;
constexpr uint32_t kQiffsBadBlock = 0xFFFFF9;

struct QiFFSMapBlock {
  // Magic, the header bytes 4-11 given, slots 0 .. slots - 1 free and the rest FF.
  static void Start(uint8_t* page, const uint8_t header[8], uint32_t slots);
  // Slot i := value (24 bits); slots past the page's room are left out.
  static void SlotSet(uint8_t* page, uint32_t slot, uint32_t value);
  // Bytes 492-507 zero, then the checksum.
  static void Finish(uint8_t* page);
  static uint32_t Checksum(const uint8_t* page);

  // One DUT's region, from region_start to the chip's end (slots[i]: block region_start + i),
  // from its list in ascending order: every slot free, the map blocks' slots map blocks, a
  // bad block of the region its own replacement with a bad slot, and a bad block from
  // first_block up to the region a replacement taken from the good blocks at the chip's
  // end downward in list order, kept in the entry's second word, whose slot then names
  // the bad block. Entries below first_block get none.
  static void RegionMap(BadBlockMgr::BadBlkTable* list, uint32_t count, uint32_t dev_blocks, uint32_t region_start,
                        uint32_t first_block, const uint32_t* map_blocks, uint32_t maps, uint32_t* slots);
  // The replacement of the first entry listing block, or block itself.
  static uint32_t Replaced(const BadBlockMgr::BadBlkTable* list, uint32_t count, uint32_t block);
};
