// The control pages of the flash-disk-manager layouts that name physical blocks, and so
// differ per socket: the boot header, the FOTA super-block header with its space and list
// pages, the block-list pages, the 128-byte ex-header and the region pattern page.
//
// Every routine patches a page image in memory (little-endian fields at byte offsets of
// the image's byte stream); which page holds which, and what the caller puts there before
// and recomputes after, is the scheme's. Phys(L) below is the socket's block for logical
// block L as the caller's map gives it.
#pragma once

#include <cstdint>

// One socket's view of the partition table and of a block map, for the page builders.
struct MtkPartitionView {
  const uint32_t* map;       // physical (or table index) per logical block; all ones: unset
  uint32_t dev_blocks;       // entries of map
  const uint32_t* start;     // first logical block of partition i
  const uint32_t* size;      // blocks of partition i
  const uint32_t* max;       // max-blocks budget of partition i (0: none); may be null
  uint32_t partitions;       // entries of start, size and max

  // map[L]; all ones for a block beyond the map.
  uint32_t Phys(uint32_t logical) const { return logical < dev_blocks ? map[logical] : 0xFFFFFFFFu; }
  // Partition i's first block, its last block, and the end of its budget (its last block
  // again without one). i beyond the table gives zeros.
  // A block beyond the map reads as all ones, whatever the table says.
  void Slot(uint32_t i, uint32_t out[3]) const;
};

struct FotaSuperBlockHeader {
  // The header page's first 31 bytes; no terminator goes to the page.
  static constexpr char kSignature[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
  static constexpr uint32_t kSignatureBytes = 31;
  static constexpr uint32_t kSpaceSlots = 14;
  static constexpr uint32_t kListRecords = 10;
  static constexpr uint32_t kExHeaderBytes = 128;
  static constexpr uint32_t kBootRecords = 8;
  static constexpr uint32_t kBootRecordBytes = 64;

  static void HeaderWrite(uint8_t* page);

  // Boot header: in each of the eight 64-byte records, bytes 50..61 take six 16-bit
  // values: for r = 1..6 the low half of Phys(base + r) while base + r is below limit,
  // else 0.
  static void BootHeaderPatch(uint8_t* page, const MtkPartitionView& view, uint32_t base, uint32_t limit);
  // Each record's word at 24..27 exclusive-ored with x.
  static void BootHeaderXor(uint8_t* page, uint32_t x);
  // The exclusive-or of the 32 little-endian words of an ex-header.
  static uint32_t ExHeaderXor(const uint8_t* ex_header);

  // Space page: slot n (0..13) is partition first + n; slots at bytes 8 + 12n for n < 10
  // and 24 bytes further on for the rest, the 16-byte extra slot (bytes 128..143) between.
  // A partition below end and other than excluded gets its triple, any other 12 zero
  // bytes. Then the count at 4..7,
  // zeros at 192..267, and at 268..271 the 32-bit sum of the words at 0..267 (bytes 0..3
  // are the caller's and count in it).
  static void SpacePageWrite(uint8_t* page, const MtkPartitionView& view, uint32_t first, uint32_t end,
                             int32_t excluded, const uint8_t extra[16], uint32_t count);
  static uint32_t SpaceSlotOffset(uint32_t n) { return n < 10 ? 8 + 12 * n : 8 + 12 * n + 16; }
  // The first-block and last-block words of partition i, as a slot holds them (8 bytes).
  static void SlotEnds(const MtkPartitionView& view, uint32_t i, uint8_t out[8]);

  // List page: record k (16 bytes from 16k, k < 10): bytes 8..11 block, 12..15 the tag
  // (null keeps the page's bytes); bytes 0..7 are never written.
  static void ListRecordWrite(uint8_t* page, uint32_t k, uint32_t block, const char* tag);
  static uint32_t ListRecordBlock(const uint8_t* page, uint32_t k);
  // The count after the records, at byte 160: 32 bits, or 16 bits when sixteen.
  static void ListCountWrite(uint8_t* page, uint32_t count, bool sixteen);

  // Block list: table page q of partition i lists its relative blocks q·E + 1 onwards,
  // min(E, size(i) - q·E) entries Phys(start(i) + q·E + 1 + e) from byte 0 (the last entry
  // of the last page is the block after the partition). false, page untouched, when
  // q·E > size(i); true otherwise, also with no entry.
  static bool BlockListWrite(uint8_t* page, const MtkPartitionView& view, uint32_t i, uint32_t q, uint32_t entries);

  // Ex-header: bytes 32..71 take Phys(b0 + j), j = 0..9, while b0 + j <= last (the slots
  // past it keep their bytes); bytes 72..75 take Phys(last).
  static void ExHeaderPatch(uint8_t* ex_header, const MtkPartitionView& view, uint32_t b0, uint32_t last);

  // Region pattern page: v at bytes 64..67 and 320..323.
  static void PatternPageWrite(uint8_t* page, uint32_t v);

  static void Put32(uint8_t* at, uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> 8 * i);
  }
  static uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
  }
};
