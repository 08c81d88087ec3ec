// The image window of one operation: filled by the host (or by the engine for windows
// of its own) and passed on to the scheme's page-data operations.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImagePageInfo {
  uint8_t* beg_data_p;       // first byte of the window in memory
  uint8_t* end_data_p;       // last valid byte of the window (inclusive)
  uint32_t data_offset;      // low word of the image byte offset of beg_data_p
  uint32_t first_sector;     // first host sector (logical block) of the operation
  uint32_t num_sectors;
  uint8_t host_b0;           // the host's five fields; the engine's own windows
  uint8_t host_b1;           // carry 0, 1, 1, 1, 0
  uint16_t host_w0;
  uint16_t host_w1;
  uint8_t host_b2;
  uint32_t data_offset_hi;   // high word of that image byte offset
  uint32_t source_kind;      // kStreamSource: a stream the stream-fed path can read
  uint32_t host_word;        // the host's
  uint64_t stream_pos;       // all ones: seek to the image byte offset
};

constexpr uint32_t kStreamSource = 4;
constexpr uint32_t kMemorySource = 1;
constexpr uint64_t kStreamPosFromOffset = ~uint64_t{0};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(ImagePageInfo) == 48 && offsetof(ImagePageInfo, data_offset_hi) == 28 &&
              offsetof(ImagePageInfo, stream_pos) == 40);
#endif
