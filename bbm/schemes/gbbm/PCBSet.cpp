#include "PCBSet.h"

#include <cstring>

#include "ByteOrder.h"
#include "ecc/Hamming.h"

void PcbPageWrite(uint8_t* sector, const char* signature, uint32_t partner_block) {
  std::memcpy(sector, signature, 8);
  sector[8] = 0x01;
  sector[9] = 0x00;
  StoreLE16(sector + 10, static_cast<uint16_t>(partner_block));
  std::memset(sector + 12, 0x00, 8);
}

void PartInfoPageWrite(uint8_t* sector, const char signature[8], uint32_t version, const PartInfoEntry* entries,
                       uint32_t count) {
  if (count > kPartEntries) count = kPartEntries;
  std::memcpy(sector, signature, 8);
  StoreLE32(sector + 8, version);
  StoreLE32(sector + 12, count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* e = sector + 16 + 16 * i;
    StoreLE32(e, entries[i].id);
    StoreLE32(e + 4, entries[i].attribute);
    StoreLE32(e + 8, entries[i].start);
    StoreLE32(e + 12, entries[i].length);
  }
}

uint32_t BmpSectorsWrite(uint8_t* run, uint32_t sectors, uint8_t header_byte2, const BadBlockMgr::BadBlkTable* list,
                         uint32_t count, BmpRange range, uint32_t rba_start) {
  for (uint32_t s = 0; s < sectors; ++s) {
    uint8_t* h = run + kPcbSectorBytes * s;
    h[0] = 0xFE, h[1] = 0xFC, h[2] = header_byte2, h[3] = 0x00;
  }
  uint32_t written = 0;
  for (uint32_t i = 0; i < count && written < sectors * kBmpEntries; ++i) {
    const uint32_t b = list[i].block;
    if (b < range.low || b >= range.high) continue;
    uint8_t* e = run + kPcbSectorBytes * (written / kBmpEntries) + 4 + 4 * (written % kBmpEntries);
    StoreLE16(e, static_cast<uint16_t>(b));
    StoreLE16(e + 2, static_cast<uint16_t>(list[i].extra - rba_start));
    ++written;
  }
  return written;
}

void EpiaPageWrite(uint8_t* sector, uint32_t id, uint32_t size, const uint8_t info[504]) {
  StoreLE32(sector, id);
  StoreLE32(sector + 4, size);
  std::memcpy(sector + 8, info, 504);
}

void PcbSmallSpareWrite(const uint8_t* sector, uint8_t* spare, uint8_t set_index, uint32_t page_address) {
  EccGen3(sector, false);
  const uint8_t ecc[3] = {ecc_gen[0], ecc_gen[1], ecc_gen[2]};
  if (set_index == 1) return;
  uint8_t* p = spare;
  if (set_index <= 3) {
    for (uint32_t i = 0; i < 3; ++i) *p++ = static_cast<uint8_t>(page_address >> (8 * i));
  }
  const uint8_t tail[13] = {0xFE, 0xFF, 0xFF, ecc[0], ecc[1], ecc[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::memcpy(p, tail, sizeof tail);
}

void PcbSwapPairs(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}
