#include "host/ImageWindow.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

// What the host puts in the fields the module does not read.
constexpr uint8_t kHostB0 = 0, kHostB1 = 1, kHostB2 = 0;
constexpr uint16_t kHostW0 = 1, kHostW1 = 1;

const WindowSpec& Checked(const WindowSpec& s) {
  if (s.bytes == 0) throw std::invalid_argument("window.bytes: an empty window has no last byte");
  if (s.bytes > SIZE_MAX / 2) throw std::invalid_argument("window.bytes: " + std::to_string(s.bytes) + " is not addressable");
  return s;
}

}  // namespace

ImageWindow::ImageWindow(const std::vector<uint8_t>& image, const WindowSpec& def)
    : def_(Checked(def)), bytes_(static_cast<std::size_t>(def.bytes), def.poison ? kWindowPoison : 0xFF) {
  if (!def.poison && def.offset < image.size()) {
    const uint64_t n = std::min<uint64_t>(def.bytes, image.size() - def.offset);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(def.offset), static_cast<std::size_t>(n), bytes_.begin());
  }
  info_.beg_data_p = bytes_.data();
  info_.end_data_p = bytes_.data() + (bytes_.size() - 1);
  info_.data_offset = static_cast<uint32_t>(def.offset);
  info_.data_offset_hi = static_cast<uint32_t>(def.offset >> 32);
  info_.first_sector = def.first_sector;
  info_.num_sectors = def.num_sectors;
  info_.host_b0 = kHostB0;
  info_.host_b1 = kHostB1;
  info_.host_w0 = kHostW0;
  info_.host_w1 = kHostW1;
  info_.host_b2 = kHostB2;
  info_.source_kind = def.source_kind;
  info_.host_word = 0;
  info_.stream_pos = def.stream_pos;
}

WindowSpec BlockWindow(uint32_t first, uint32_t count, uint64_t block_bytes, uint32_t source_kind) {
  WindowSpec s;
  s.first_sector = first;
  s.num_sectors = count;
  s.offset = uint64_t{first} * block_bytes;
  s.bytes = uint64_t{count} * block_bytes;
  s.source_kind = source_kind;
  return s;
}

}  // namespace sim
