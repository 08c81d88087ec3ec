// The kernel's heap as the module sees it: bytes in use, the peak, an injected refusal
// and the target's limit.
#include <gtest/gtest.h>

#include <vector>

#include "contract/Contract.h"
#include "ose/Heap.h"

namespace {

class HeapTest : public testing::Test {
 protected:
  void SetUp() override { sim::heap::ResetCounters(); }
  void TearDown() override {
    for (void* p : blocks_) heap_free(p);
    sim::heap::ResetCounters();
  }
  void* Alloc(uint32_t bytes) {
    void* p = heap_alloc(bytes);
    if (p) blocks_.push_back(p);
    return p;
  }
  std::vector<void*> blocks_;
};

TEST_F(HeapTest, CountsBytesInUseAndThePeak) {
  const uint32_t base = sim::heap::InUse();
  void* a = Alloc(100);
  void* b = Alloc(28);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(sim::heap::InUse(), base + 128);
  heap_free(a);
  blocks_.erase(blocks_.begin());
  heap_free(nullptr);
  EXPECT_EQ(sim::heap::InUse(), base + 28);
  EXPECT_EQ(sim::heap::Peak(), base + 128);
  // A new count starts from what is in use now.
  sim::heap::ResetCounters();
  EXPECT_EQ(sim::heap::Peak(), base + 28);
}

TEST_F(HeapTest, RefusesTheNthAllocationOnce) {
  sim::heap::RefuseNth(3);
  EXPECT_NE(Alloc(8), nullptr);
  EXPECT_NE(Alloc(8), nullptr);
  const uint32_t in_use = sim::heap::InUse();
  EXPECT_EQ(Alloc(8), nullptr);
  EXPECT_EQ(sim::heap::InUse(), in_use);
  EXPECT_NE(Alloc(8), nullptr);

  sim::heap::RefuseNth(1);
  sim::heap::RefuseNth(0);  // cancelled
  EXPECT_NE(Alloc(8), nullptr);
}

TEST_F(HeapTest, APeakAboveTheTargetsHeapBreaksTheContractOn32Bit) {
  const uint32_t room = sim::heap::kTargetBytes - sim::heap::InUse();
  ASSERT_NE(Alloc(room), nullptr);
  EXPECT_TRUE(sim::TakeContractViolations().empty());  // exactly full is fine
  ASSERT_NE(Alloc(1), nullptr);
  ASSERT_NE(Alloc(1), nullptr);
  const std::vector<std::string> breaks = sim::TakeContractViolations();
  if (sizeof(void*) == 4) {
    ASSERT_EQ(breaks.size(), 1u);  // once, not per allocation
    EXPECT_NE(breaks[0].find("above the target's 108264"), std::string::npos) << breaks[0];
  } else {
    EXPECT_TRUE(breaks.empty());  // 64-bit records are larger: no limit here
  }
}

TEST_F(HeapTest, FreeOfAForeignBlockBreaksTheContract) {
  int local = 0;
  heap_free(&local);
  EXPECT_EQ(sim::TakeContractViolations().size(), 1u);
}

}  // namespace
