// The module's heap, the kernel's: 108,264 bytes on the target. Blocks are aligned for
// any type. The simulation counts the bytes asked for, keeps the peak, and can refuse
// an allocation on purpose.
#pragma once

#include <cstddef>
#include <cstdint>

// null when refused.
void* heap_alloc(uint32_t bytes);
// A block heap_alloc handed out, or null (nothing). Any other pointer breaks the contract.
void heap_free(void* p);

namespace sim::heap {

constexpr uint32_t kTargetBytes = 108264;

uint32_t InUse();
uint32_t Peak();
std::size_t Blocks();
// The n-th allocation from now (n >= 1) is refused; 0 cancels.
void RefuseNth(uint32_t n);
// Forgets the peak and the injection; blocks in use stay valid and counted. On the
// 32-bit build a peak above kTargetBytes is a break of the contract, as the target's
// heap would have run out.
void ResetCounters();

}  // namespace sim::heap
