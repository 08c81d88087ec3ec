/*
 * Builds the 512-byte map page in memory and works out the region contents it records. RegionMap
 * fills a plain slot array and writes replacements into the bad-block list, which Replaced then
 * reads. For the page itself, Start comes first, SlotSet fills entries, and Finish comes last
 * because its checksum covers everything before it.
 */
#include "QiFFSMapBlock.h"

#include <cstring>

#include "ByteOrder.h"

void QiFFSMapBlock::Start(uint8_t* page, const uint8_t header[8], uint32_t slots) {
  static const uint8_t kMagic[4] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::memcpy(page, kMagic, 4);
  std::memcpy(page + 4, header, 8);
  std::memset(page + 12, 0xFF, 4 * kQiffsSlots);
  // A slot in use starts as FF FF FF 00, which reads little-endian as kQiffsFree.
  for (uint32_t i = 0; i < slots && i < kQiffsSlots; ++i) page[12 + 4 * i + 3] = 0x00;
}

void QiFFSMapBlock::SlotSet(uint8_t* page, uint32_t slot, uint32_t value) {
  if (slot >= kQiffsSlots) return;
  StoreLE32(page + 12 + 4 * slot, value & 0xFFFFFFu);
}

uint32_t QiFFSMapBlock::Checksum(const uint8_t* page) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 508; i += 4) sum += LoadLE32(page + i);
  return sum;
}

void QiFFSMapBlock::Finish(uint8_t* page) {
  std::memset(page + 492, 0x00, 16);
  StoreLE32(page + 508, Checksum(page));
}

// With 1024 blocks, the region from 1000 and bad blocks 5, 9, 1022 and 1023, block 5 gets 1021 and
// block 9 gets 1020. Slots needs room for dev_blocks - region_start values.
void QiFFSMapBlock::RegionMap(BadBlockMgr::BadBlkTable* list, uint32_t count, uint32_t dev_blocks,
                              uint32_t region_start, uint32_t first_block, const uint32_t* map_blocks, uint32_t maps,
                              uint32_t* slots) {
  const uint32_t size = dev_blocks - region_start;
  auto set = [&](uint32_t block, uint32_t value) {
    if (region_start <= block && block < dev_blocks) slots[block - region_start] = value;
  };
  for (uint32_t i = 0; i < size; ++i) slots[i] = kQiffsFree;
  for (uint32_t m = 0; m < maps; ++m) set(map_blocks[m], kQiffsMapBlock);
  uint32_t next = dev_blocks - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t x = list[i].block;
    if (x < first_block) continue;
    if (x >= region_start) {
      list[i].extra = x;
      set(x, kQiffsBadBlock);
      continue;
    }
    uint32_t candidate = next;
    // Walking down the ascending list catches a run of bad blocks below the candidate.
    for (uint32_t j = count; j-- > 0;)
      if (candidate == list[j].block) --candidate;
    list[i].extra = candidate;
    // A candidate below the region has no slot.
    set(candidate, x);
    next = candidate - 1;
  }
}

uint32_t QiFFSMapBlock::Replaced(const BadBlockMgr::BadBlkTable* list, uint32_t count, uint32_t block) {
  for (uint32_t i = 0; i < count; ++i)
    if (list[i].block == block) return list[i].extra;
  return block;
}
