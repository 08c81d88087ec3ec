// The host's memory service: every block is tracked, so that tests see the bytes in
// use and, at the end, the list of blocks never given back. Faults are injected by
// call number or by size.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/HostRecords.h"

namespace sim {

class HostMemory {
 public:
  HostMemory(uint32_t limit_bytes, std::optional<uint32_t> fail_call, std::optional<uint32_t> fail_above_bytes);
  ~HostMemory();  // gives back what is still live
  HostMemory(const HostMemory&) = delete;
  HostMemory& operator=(const HostMemory&) = delete;

  // null when an injection refuses the call or the block would take the bytes in use
  // above the limit. A new block is filled with 0xA5 so that
  // a caller that relies on fresh memory holding zeros shows it the same way on every
  // build. Blocks are aligned for any type.
  void* Alloc(uint32_t bytes);

  enum class FreeResult { kFreed, kNull, kForeign };
  // kForeign: a pointer this service did not hand out, or handed out and freed already;
  // nothing is freed then.
  FreeResult Free(void* p);
  // From now on the call-th MemAlloc (1-based, counted from the start) answers null;
  // nullopt lifts it.
  void RefuseCall(std::optional<uint32_t> call) { fail_call_ = call; }

  uint64_t BytesInUse() const { return in_use_; }
  uint64_t PeakBytes() const { return peak_; }
  uint32_t Calls() const { return calls_; }
  uint32_t Refused() const { return refused_; }
  // The blocks handed out and not yet freed, in the order of the calls.
  std::vector<Allocation> Live() const;

 private:
  uint64_t limit_;
  std::optional<uint32_t> fail_call_;
  std::optional<uint32_t> fail_above_;
  std::unordered_map<void*, Allocation> live_;
  uint64_t in_use_ = 0;
  uint64_t peak_ = 0;
  uint32_t calls_ = 0;
  uint32_t refused_ = 0;
};

}  // namespace sim
