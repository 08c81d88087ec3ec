#include "QiFFSMapBlock.h"

#include <cstring>

#include "ByteOrder.h"

void QiFFSMapBlock::Start(uint8_t* page, const uint8_t header[8], uint32_t slots) {
  static const uint8_t kMagic[4] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::memcpy(page, kMagic, 4);
  std::memcpy(page + 4, header, 8);
  std::memset(page + 12, 0xFF, 4 * kQiffsSlots);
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
