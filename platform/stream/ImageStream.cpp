/*
 * Reads the image sequentially and repositions it, handing the first bytes after a seek to the
 * ring.
 */
#include "stream/ImageStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sim {

void ImageStream::Take(uint8_t* dest, uint32_t n) {
  const uint64_t size = image_.size();
  // With 1000 bytes, position 600 and n 512, 400 are copied and 112 filled; the comparison keeps
  // size - pos_ from wrapping.
  const uint64_t inside = pos_ < size ? std::min<uint64_t>(n, size - pos_) : 0;
  if (inside) std::memcpy(dest, image_.data() + pos_, inside);
  std::memset(dest + inside, 0xFF, n - inside);
  pos_ += n;
}

void ImageStream::Seek(uint64_t target) {
  std::array<uint8_t, kStreamPrimeBytes> first;
  pos_ = target;
  Take(first.data(), kStreamPrimeBytes);
  if (ring_) ring_->Prime(target, first.data(), kStreamPrimeBytes);
  primed_ = target;
}

}  // namespace sim
