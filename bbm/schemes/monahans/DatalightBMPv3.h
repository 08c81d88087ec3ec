// The FlashFX Pro 3.0 block-map page and what the schemes that write it share: the user
// block area at the bottom of the chip laid out 1:1, a reserved area at the top whose good
// blocks replace the user area's bad blocks, and per socket two copies of the map page in
// page 0 of two reserved blocks, handed out as logical blocks M and M + 1.
//
// The page (main area, then spare area), fields little-endian, every byte pair exchanged
// on a 16-bit bus:
//   0   8  signature DB C0 95 77 7A 5C F7 2C
//   8   4  blocks below the reserved area, odd parity in bit 31
//   12  2  block size code, odd parity in bit 15 (over the whole 32-bit code)
//   14  2  copy mark: 00 00 copy 0, FF FF copy 1
//   16  4  = offset 8;  20  2  = offset 12
//   22  2  page size code: 512 for main areas up to 512 bytes, else 2048
//   24  2  FF FF;  26  2  reserved blocks, odd parity in bit 15;  28  2  = offset 26;  30  2  FF FF
//   32  .. (main - 32) / 4 map entries; entry k describes block L - k (L the last block):
//          FFFFFFFF free, 7FFFFFFE bad, 7FFFFFFF a map block, else a replaced block's
//          number with bit 31 set (or the scheme's own value)
//   main ..  FF
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "ImagePageInfo.h"
#include "SpecialBBmarkTable.h"

constexpr uint32_t kMapFree = 0xFFFFFFFFu;
constexpr uint32_t kMapBad = 0x7FFFFFFEu;
constexpr uint32_t kMapOwn = 0x7FFFFFFFu;

// What the header states, parity bits not yet in.
struct DatalightBMPv3Fields {
  uint32_t below_reserved;  // offsets 8 and 16
  uint32_t block_code;      // offsets 12 and 20 (low 16 bits stored)
  uint32_t reserved;        // offsets 26 and 28
};

// The block size code of a block of that many main-area bytes: the exponent of 2^15 ..
// 2^21, else the byte count.
uint32_t DatalightBlockSizeCode(uint32_t block_bytes);

// The SmartMedia-style 3-byte code variant of FlashFX over count bytes: inverted column
// parities in bits 0-5, then for index bit k the inverted line parities of the bytes with
// bit k clear (bit 6 + 2k) and set (bit 7 + 2k), k = 0 .. 12.
uint32_t DclEcc(const uint8_t* data, uint32_t count);

// The schemes that hand out the map pages: the user area 1:1 (a listed bad block on the
// replacement in its list entry's second word), logical M and M + 1 the socket's two map
// blocks, pages 1 and up of those blocks erased.
class DatalightMapScheme : public BadBlockMgr {
 public:
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_uba_blocks + 2; }
  uint32_t NumBlocksReadGet() override { return m_uba_blocks; }
  // Main words only for an image block while the spare area is off.
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override;
  uint32_t NumWordsReadPerPageGet(uint32_t block, uint32_t page) override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void NewImageDataNotify() override {}
  // A 16-bit device of a scheme with the mark table (even when the host refused its memory).
  bool HasSpecialBBmark() override { return m_mark_table_used && m_dev_word_size == 2; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  ~DatalightMapScheme() override;

  // Odd (mode 1) or even parity of the field in the bit; a bit outside the field raises
  // ERR_RUNTIME "parity bit location invalid".
  void InsertParityBit(uint16_t& field, int mode, int bit);
  void InsertParityBit(uint32_t& field, int mode, int bit);

  uint32_t m_rba_start;
  uint32_t m_rba_blocks;
  uint32_t m_uba_start;
  uint32_t m_uba_blocks;
  uint32_t m_bmp_page_bytes;
  uint8_t* m_bmp_page[4][2];
  uint8_t* m_blank_page;
  SpecialBBmarkTable m_special_bbmark;
  uint32_t m_last_block;
  uint32_t m_map_block[4];  // the block of copy 0; copy 1 lies above it

 protected:
  DatalightMapScheme(const char* file, BB_SCHEME_CTOR_PARAMS);

  // The reserved area of D x 24 / 1024 blocks (also the list's budget), the page buffers,
  // the user area below it, the two map blocks selected, the mark table of a 16-bit device
  // and the "Max user data size" line.
  void MapAreaInitialize();
  // With the lists at their budget: the page buffers, the reserved area of the top
  // `reserved` blocks, the user area below it ("Image blks exceed device blks" for an image
  // larger than the chip) and the two map blocks selected.
  void MapAreaSet(uint32_t reserved);
  // The maps of the schemes that write them in sequence (MapPairWalk, then each listed
  // block below the reserved area in order, skipping those below partition_start): a
  // replaced block's entry is its number with bit 31 set, or, relative, its distance from
  // partition_start with odd parity in bit 31; a replacement that would fall below the
  // reserved area raises ERR_RUNTIME. Both page copies of every DUT; true when a report of
  // the map checks was refused.
  bool SequentialMapsGenerate(const DatalightBMPv3Fields& fields, uint32_t partition_start, bool relative);
  // The framework's check, then BMPBufferGenerate.
  bool MapsBuild();
  virtual bool BMPBufferGenerate() = 0;
  // Map entries a page holds.
  uint32_t MapEntries() const { return m_mainarea_sz_bytes > 32 ? (m_mainarea_sz_bytes - 32) / 4 : 0; }
  // The eight page buffers and the blank page, from the heap, where there are none yet.
  void MapPagesAllocate();
  // Both copies of the DUT's map page from the fields and map[0 .. MapEntries() - 1].
  void MapPagesWrite(uint32_t dut, const DatalightBMPv3Fields& fields, const uint32_t* map);
  // The map-buffer checks of a DUT with n listed bad blocks: the reserved area must hold
  // them and the two map blocks, the map page must hold their entries. Each finding is
  // posted and reported; true when a report was refused.
  bool MapRoomCheck(uint32_t dut, uint32_t n);
  // The pair rule of the schemes that write their map in sequence: from the top down, a
  // listed last block is marked bad and passed, a listed block below the candidate is
  // given up with the good one above it, the first other block ends the walk. Sets the
  // DUT's map blocks; k is the next entry to write and used the blocks the walk took.
  void MapPairWalk(uint32_t dut, uint32_t* map, uint32_t& k, uint32_t& used);
  // The mark table of a 16-bit device (spare words 0 and 2 tested), when none exists.
  void SpecialBBmarkCreate();
  void MapSet(uint32_t* map, uint32_t k, uint32_t value) const {
    if (k < MapEntries()) map[k] = value;
  }
  uint32_t MapGet(const uint32_t* map, uint32_t k) const { return k < MapEntries() ? map[k] : kMapBad; }
  const char* File() const { return m_file; }

 private:
  const char* m_file;
  bool m_mark_table_used = false;
};
