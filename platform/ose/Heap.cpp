/*
 * Wraps malloc and free with a table from block address to requested size, which gives the byte
 * counts and exposes frees of unknown pointers. One mutex guards the table and the counters, so
 * processes on different threads can share the heap.
 */
#include "ose/Heap.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "contract/Contract.h"

namespace sim::heap {
namespace {

struct State {
  std::mutex mutex;
  std::unordered_map<void*, uint32_t> blocks;
  uint32_t in_use = 0;
  uint32_t peak = 0;
  uint32_t refuse_countdown = 0;
  bool over_reported = false;
};

State& S() {
  static State state;
  return state;
}

constexpr bool kTargetSized = sizeof(void*) == 4;

}  // namespace

uint32_t InUse() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().in_use;
}
uint32_t Peak() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().peak;
}
std::size_t Blocks() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().blocks.size();
}
void RefuseNth(uint32_t n) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().refuse_countdown = n;
}
void ResetCounters() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().peak = S().in_use;
  S().refuse_countdown = 0;
  S().over_reported = false;
}

}  // namespace sim::heap

void* heap_alloc(uint32_t bytes) {
  using sim::heap::S;
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  // With RefuseNth(3) two calls bring the countdown to 1, and the third reaches 0 and is refused.
  // At 0 the test is skipped, so later calls succeed.
  if (s.refuse_countdown && --s.refuse_countdown == 0) return nullptr;
  // A request for 0 bytes still gets a distinct block, counted as 0, so null means only refusal.
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  s.blocks.emplace(p, bytes);
  s.in_use += bytes;
  if (s.in_use > s.peak) s.peak = s.in_use;
  // Reported once until ResetCounters, not again at each later allocation.
  if (sim::heap::kTargetSized && s.peak > sim::heap::kTargetBytes && !s.over_reported) {
    s.over_reported = true;
    char text[96];
    std::snprintf(text, sizeof text, "heap: %u bytes in use, above the target's %u", static_cast<unsigned>(s.peak),
                  static_cast<unsigned>(sim::heap::kTargetBytes));
    sim::ContractViolation(text);
  }
  return p;
}

void heap_free(void* p) {
  if (!p) return;
  using sim::heap::S;
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto it = s.blocks.find(p);
  if (it == s.blocks.end()) {
    sim::ContractViolation("heap: free of a block the heap did not hand out");
    return;
  }
  s.in_use -= it->second;
  s.blocks.erase(it);
  std::free(p);
}
