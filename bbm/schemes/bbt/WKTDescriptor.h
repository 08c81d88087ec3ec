// The WKT boot descriptor of the i.MX targets: a byte structure at the start of a page's data
// stream (the 512 data bytes of each sector, one sector after the other), telling the boot
// code by block numbers where things lie. On the flash each 512-byte data run is followed by
// its sector's spare bytes, so a descriptor offset of 512 or more lies that many bytes
// further on in the page. Fields are little-endian u32.
#pragma once

#include <cstdint>

#include "ByteOrder.h"

class WKTDescriptor {
 public:
  // B1 B1 0D 40.
  static constexpr uint32_t kSignature = 0x400DB1B1;
  // Descriptor offsets of the fields the schemes patch.
  static constexpr uint32_t kBootWord = 40;  // written 02 00 00 CB by the i.MX51 scheme
  static constexpr uint32_t kBlock = 52;     // a block number
  static constexpr uint32_t kWord56 = 56;    // written 1 by the i.MX51 scheme
  static constexpr uint32_t kWord60 = 60;    // likewise
  static constexpr uint32_t kBadCount = 68;  // the chip's listed bad blocks
  static constexpr uint32_t kEntries = 16;   // entries of 48 bytes from offset 96
  static constexpr uint32_t EntryWord(uint32_t n) { return 96 + 48 * n + 4; }   // 0xFF: unused (i.MX31, i.MX51)
  static constexpr uint32_t EntryBlock(uint32_t n) { return 96 + 48 * n + 8; }  // the entry's block number
  static constexpr uint32_t kDataRun = 512;

  // The page offset of a descriptor offset below 1024, sectors with sector_spare spare bytes.
  static constexpr uint32_t PageOffset(uint32_t offset, uint32_t sector_spare) {
    return offset < kDataRun ? offset : offset + sector_spare;
  }

  // The descriptor at the start of page; page must hold every field.
  WKTDescriptor(uint8_t* page, uint32_t sector_spare) : m_page(page), m_sector_spare(sector_spare) {}

  uint32_t Get(uint32_t offset) const { return LoadLE32(m_page + PageOffset(offset, m_sector_spare)); }
  void Put(uint32_t offset, uint32_t value) { StoreLE32(m_page + PageOffset(offset, m_sector_spare), value); }
  bool SignatureValid() const { return Get(0) == kSignature; }

 private:
  uint8_t* m_page;
  uint32_t m_sector_spare;
};

static_assert(WKTDescriptor::EntryBlock(WKTDescriptor::kEntries - 1) + 4 <= 2 * WKTDescriptor::kDataRun,
              "every field lies in the first two data runs");
