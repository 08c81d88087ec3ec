// The object buffer (last in, first out, aligned for any type) and the allocation
// bookkeeping.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ErrorCodes.h"
#include "ShellFixture.h"

namespace {

using shell_test::ShellTest;

constexpr uint32_t kUnit = LM_Phapi::kBufAlign;
constexpr uint32_t kBytes = LM_Phapi::kBufBytes;

// Upper-case digits without a prefix, to match the pointer in the malloc dump.
std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIXPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

class AlignedBufTest : public ShellTest {
 protected:
  // Pops whatever a case left behind.
  void TearDown() override {
    while (LM_Phapi::AlignedBufElements()) LM_Phapi::AlignedBufFree(nullptr);
    // The object buffer is static and outlives the fixture, so it is emptied first; otherwise the
    // next test would start with elements in place.
    ShellTest::TearDown();
  }
  static uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }
};

TEST_F(AlignedBufTest, ElementsAreAlignedForAnyTypeAndZeroTakesOneUnit) {
  Registered();
  uint8_t* first = static_cast<uint8_t*>(LM_Phapi::AlignedBufGet(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(At(first) % kUnit, 0u);
  // Sizes that are no multiple of the unit still leave the next element aligned.
  uintptr_t expected = At(first) + kUnit;
  // Adds five elements to the first and expects each right behind the one before, with nothing in
  // between.
  for (uint32_t size : {1u, 3u, 8u, kUnit + 1, 2 * kUnit}) {
    SCOPED_TRACE(size);
    void* p = LM_Phapi::AlignedBufGet(size);
    EXPECT_EQ(At(p), expected);
    EXPECT_EQ(At(p) % alignof(uint64_t), 0u);
    // Rounds up to whole units: 1 byte takes kUnit, kUnit + 1 bytes take 2 * kUnit.
    expected += (size + kUnit - 1) / kUnit * kUnit;
  }
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 6u);
  // The high-water mark counts rounded bytes, not the sizes asked for.
  EXPECT_EQ(LM_Phapi::AlignedBufHighWater(), expected - At(first));
}

TEST_F(AlignedBufTest, RefusalsPlaceNothing) {
  struct Case {
    const char* what;
    uint32_t below;  // bytes of one element already in place (0: none)
    uint32_t size;
    bool placed;
  } cases[] = {
      {"the whole buffer", 0, kBytes, true},
      {"one byte more than the buffer", 0, kBytes + 1, false},
      {"exact fit above an element", kUnit, kBytes - kUnit, true},
      // One byte more, which rounds up to one unit past the end.
      {"one unit over above an element", kUnit, kBytes - kUnit + 1, false},
      {"0 bytes in a full buffer", kBytes, 0, false},
  };
  Registered();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.below) {
      ASSERT_NE(LM_Phapi::AlignedBufGet(c.below), nullptr);
    }
    // Taken after the lower element is in place, so the checks below see only the effect of the
    // tested request.
    const uint32_t elements = LM_Phapi::AlignedBufElements();
    void* placed = nullptr;
    // Raised hands back the abort, if there was one, so a refusal can be examined without ending
    // the test.
    const std::optional<HostAbort> abort = Raised([&] { placed = LM_Phapi::AlignedBufGet(c.size); });
    if (!c.placed) {
      ASSERT_TRUE(abort);
      EXPECT_EQ(abort->code, ERR_ALIGNED_BUF);
      // The size asked for, not rounded; a request of 0 counts as 1.
      EXPECT_EQ(abort->message, "unable to alloc " + std::to_string(c.size ? c.size : 1) + " bytes");
      // A refusal must leave the count alone, or the loop that empties the buffer would pop an
      // element that was never placed.
      EXPECT_EQ(LM_Phapi::AlignedBufElements(), elements);
    } else {
      EXPECT_FALSE(abort);
      EXPECT_NE(placed, nullptr);
      EXPECT_EQ(LM_Phapi::AlignedBufElements(), elements + 1);
    }
    while (LM_Phapi::AlignedBufElements()) LM_Phapi::AlignedBufFree(nullptr);
  }
}

TEST_F(AlignedBufTest, TheFifteenthElementIsRefused) {
  Registered();
  // One byte each keeps the space used small, so that the limit on the number of elements is
  // reached and not the end of the buffer. The message below tells the two refusals apart.
  for (int i = 0; i < 14; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(1), nullptr) << i;
  const std::optional<HostAbort> abort = Raised([] { LM_Phapi::AlignedBufGet(1); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ALIGNED_BUF);
  EXPECT_EQ(abort->message, "too many elements allocated");
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 14u);
  // A pop makes room again, at the place of the element it removed.
  LM_Phapi::AlignedBufFree(nullptr);
  EXPECT_NE(LM_Phapi::AlignedBufGet(1), nullptr);
}

TEST_F(AlignedBufTest, FreePopsTheNewestWhateverPointerItIsGiven) {
  Registered();
  void* a = LM_Phapi::AlignedBufGet(40);
  void* b = LM_Phapi::AlignedBufGet(40);
  LM_Phapi::AlignedBufFree(a);  // removes b, the newest
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 1u);
  // The new element starts where b did, though its size differs: a start depends only on what lies
  // below it.
  EXPECT_EQ(LM_Phapi::AlignedBufGet(8), b);
  LM_Phapi::AlignedBufFree(nullptr);
  LM_Phapi::AlignedBufFree(nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  // Passing a pointer other than the newest is not reported; both kinds of pop above stay silent.
  EXPECT_TRUE(TraceLines().empty());

  // With nothing in place a free is traced and changes nothing.
  LM_Phapi::AlignedBufFree(a);
  EXPECT_EQ(TraceLines(), std::vector<std::string>{"LM_Phapi::AlignedBufFree: no element in place"});
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  // The extra free did not move the fill level below the start, so the first element gets the
  // address of a again.
  EXPECT_EQ(LM_Phapi::AlignedBufGet(1), a);
}

TEST_F(AlignedBufTest, WithoutAHostARefusalIsTracedAndAnswersNull) {
  Build();  // nobody registered
  void* whole = nullptr;
  // Fills the buffer completely, so any further request must be refused.
  ASSERT_FALSE(Raised([&] { whole = LM_Phapi::AlignedBufGet(kBytes); }));
  ASSERT_NE(whole, nullptr);
  // Starts as its own address, which is not null, so the null below can only come from the call.
  void* refused = &refused;
  // Without a registered host nothing is raised: the caller gets null and has to check for it.
  ASSERT_FALSE(Raised([&] { refused = LM_Phapi::AlignedBufGet(2); }));
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 1u);
  const std::vector<std::string> lines = TraceLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 tests for a prefix. The line number after it is left open, so edits to
  // the source do not break the test.
  EXPECT_EQ(lines[0].rfind("Error at AlignedBuf line ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(": unable to alloc 2 bytes"), std::string::npos) << lines[0];
  EXPECT_TRUE(Host().Aborts().empty());
}

class MallocInfoTest : public ShellTest {};

TEST_F(MallocInfoTest, KeepsLiveRecordsWithBoundedFileNames) {
  int a = 0, b = 0, unknown = 0;
  // Longer than the 100 characters a record keeps; the dump below shows just those.
  const std::string long_name(150, 'f');
  AddMallocInfo(&a, 10, "Scheme.cpp");
  AddMallocInfo(&b, 20, long_name.c_str());
  // A null file name is accepted, and the record can be removed like any other.
  AddMallocInfo(&unknown, 30, nullptr);
  RemoveMallocInfo(&a);
  RemoveMallocInfo(&unknown);
  // Removing a pointer twice changes nothing but leaves a trace line, which comes before the
  // dump's heading. Only b is left to be listed.
  RemoveMallocInfo(&a);  // no longer listed
  DumpMallocInfo();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"DynPtrArray::Remove: element not in list", "DumpMallocInfo:",
                                                    "MALLOC: p=0x" + Hex(&b) + ", " + long_name.substr(0, 100) +
                                                        " line 20"}));
}

}  // namespace
