#include "host/HostMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sim {

HostMemory::HostMemory(uint32_t limit_bytes, std::optional<uint32_t> fail_call,
                       std::optional<uint32_t> fail_above_bytes)
    : limit_(limit_bytes), fail_call_(fail_call), fail_above_(fail_above_bytes) {}

HostMemory::~HostMemory() {
  for (auto& [p, a] : live_) std::free(p);
}

void* HostMemory::Alloc(uint32_t bytes) {
  ++calls_;
  const bool injected = (fail_call_ && calls_ == *fail_call_) || (fail_above_ && bytes > *fail_above_);
  // malloc aligns for max_align_t; a zero-byte block still gets an address of its own.
  void* p = injected || in_use_ + bytes > limit_ ? nullptr : std::malloc(bytes ? bytes : 1);
  if (!p) {
    ++refused_;
    return nullptr;
  }
  std::memset(p, 0xA5, bytes);
  live_.emplace(p, Allocation{calls_, bytes});
  in_use_ += bytes;
  peak_ = std::max(peak_, in_use_);
  return p;
}

HostMemory::FreeResult HostMemory::Free(void* p) {
  if (!p) return FreeResult::kNull;
  const auto it = live_.find(p);
  if (it == live_.end()) return FreeResult::kForeign;
  in_use_ -= it->second.bytes;
  live_.erase(it);
  std::free(p);
  return FreeResult::kFreed;
}

std::vector<Allocation> HostMemory::Live() const {
  std::vector<Allocation> out;
  out.reserve(live_.size());
  for (const auto& [p, a] : live_) out.push_back(a);
  std::sort(out.begin(), out.end(), [](const Allocation& x, const Allocation& y) { return x.call < y.call; });
  return out;
}

}  // namespace sim
