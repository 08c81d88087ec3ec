// The control sectors of a reserved-block-area layout, byte for byte. Every sector is
// 512 bytes, its multi-byte fields least significant byte first whatever the processor,
// and every byte a layout does not name is left as the caller filled it (0xFF, or 0x00
// for a zero-filled partition table). Block numbers are kept in 16 bits.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

constexpr uint32_t kPcbSectorBytes = 512;
// Entries one block-map sector holds.
constexpr uint32_t kBmpEntries = 127;
// Entries a partition table sector holds (16 + 31 x 16 = 512).
constexpr uint32_t kPartEntries = 31;

// One partition of a partition table, as the user's settings give it.
struct PartInfoEntry {
  uint32_t id = 0;
  uint32_t attribute = 0;
  uint32_t start = 0;
  uint32_t length = 0;
};

// A pool-control header: "ULOCKPCH" or "LOCKPCHD", 01 00, the partner block, eight zeros.
void PcbPageWrite(uint8_t* sector, const char* signature, uint32_t partner_block);

// A partition table: the 8-byte signature, the version, the count and the first count
// entries (count at most kPartEntries).
void PartInfoPageWrite(uint8_t* sector, const char signature[8], uint32_t version, const PartInfoEntry* entries,
                       uint32_t count);

// Which of a DUT's bad blocks a block map lists: low <= block < high.
struct BmpRange {
  uint32_t low;
  uint32_t high;
};

// A run of sectors block-map sectors: each starts with FE FC header_byte2 00, and the
// listed blocks of range, in list order, fill them 127 entries a sector: the block,
// then its replacement (the entry's second word) less rba_start. Returns the entries
// written; blocks beyond the run's room are left out.
uint32_t BmpSectorsWrite(uint8_t* run, uint32_t sectors, uint8_t header_byte2, const BadBlockMgr::BadBlkTable* list,
                         uint32_t count, BmpRange range, uint32_t rba_start);

// The extra information sector: ID, size, then the 504 information bytes as kept.
void EpiaPageWrite(uint8_t* sector, uint32_t id, uint32_t size, const uint8_t info[504]);

// The spare bytes of a control sector on a 512-byte sector page (the first 16 spare
// bytes): for set index 0, 2 and 3 the page address a (24 bits), then FE FF FF, the
// SmartMediaECC of the sector, 00 00, five FF; index 1 writes nothing; 4 and above
// the same without the address.
void PcbSmallSpareWrite(const uint8_t* sector, uint8_t* spare, uint8_t set_index, uint32_t page_address);

// Exchanges the two bytes of every 16-bit word of bytes (an even count).
void PcbSwapPairs(uint8_t* buffer, uint32_t bytes);
