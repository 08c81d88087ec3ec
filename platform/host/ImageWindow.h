// The image windows the host hands the module's image operations: a run of host sectors
// and the image bytes behind them.
//
// A window's memory is a writable copy of the image bytes [offset, offset + bytes), all
// ones past the image's end, owned by the window; with `poison` it holds kWindowPoison
// instead, so that a case can show that the module took the data from elsewhere (a
// stream window's pages come from the FPGA's ring). The ImagePageInfo carries the
// offset in data_offset_hi:data_offset, the host fields as the host fills them and the
// source kind; a stream window (kStreamSource) also its stream position, all ones to
// have the module seek to the offset.
#pragma once

#include <cstdint>
#include <vector>

#include "ImagePageInfo.h"

namespace sim {

constexpr uint8_t kWindowPoison = 0x5A;

struct WindowSpec {
  uint32_t first_sector = 0;
  uint32_t num_sectors = 0;
  uint64_t offset = 0;  // image byte offset of the window's first byte
  uint64_t bytes = 0;   // at least 1
  uint32_t source_kind = kMemorySource;
  uint64_t stream_pos = kStreamPosFromOffset;
  bool poison = false;
};

class ImageWindow {
 public:
  // Throws std::invalid_argument naming the field of an empty or unaddressable window.
  ImageWindow(const std::vector<uint8_t>& image, const WindowSpec& def);
  ImageWindow(const ImageWindow&) = delete;
  ImageWindow& operator=(const ImageWindow&) = delete;

  ImagePageInfo& Info() { return info_; }
  const WindowSpec& Def() const { return def_; }
  // The window's memory as the module left it.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  WindowSpec def_;
  std::vector<uint8_t> bytes_;
  ImagePageInfo info_{};
};

// The image bytes of a whole-block window: sectors [first, first + count) of
// block_bytes each.
WindowSpec BlockWindow(uint32_t first, uint32_t count, uint64_t block_bytes, uint32_t source_kind = kMemorySource);

}  // namespace sim
