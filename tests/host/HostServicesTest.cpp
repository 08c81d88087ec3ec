// The host's answers: failure reports, memory, settings, image, selection, work space.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "HostFixture.h"

namespace {

using host_test::HostTest;
using host_test::SmallConfig;
using AT = AlgorithmTypes;

// The low four mask bits name failing DUTs and the high four are timeout flags, which select no
// socket. DUT n sits in socket 4 - n: mask 0x05 is DUTs 0 and 2, so sockets 4 and 2 go off and the
// states become 1, 4, 1, 4. In 0x88 only bit 3 counts, which is DUT 3 in socket 1. The answer is
// true to go on and false to stop.
TEST_F(HostTest, ReportPoliciesAnswerAndSwitchSocketsOff) {
  struct Case {
    const char* what;
    sim::ReportPolicy policy;
    uint32_t stop_socket;
    uint8_t mask;
    bool answer;
    std::array<uint32_t, 4> states;  // sockets 1-4 afterwards
  } cases[] = {
      {"go on", sim::ReportPolicy::kGoOn, 0, 0x0F, true, {1, 1, 1, 1}},
      {"stop", sim::ReportPolicy::kStop, 0, 0x01, false, {1, 1, 1, 1}},
      {"stop for socket 4, DUT 0 fails", sim::ReportPolicy::kStopForSocket, 4, 0x01, false, {1, 1, 1, 1}},
      {"stop for socket 4, DUT 1 fails", sim::ReportPolicy::kStopForSocket, 4, 0x02, true, {1, 1, 1, 1}},
      {"stop for socket 4, timeout flag only", sim::ReportPolicy::kStopForSocket, 4, 0x10, true, {1, 1, 1, 1}},
      {"stop for socket 1, DUT 3 and a timeout", sim::ReportPolicy::kStopForSocket, 1, 0x88, false, {1, 1, 1, 1}},
      {"switch off DUTs 0 and 2", sim::ReportPolicy::kSwitchOffGoOn, 0, 0x05, true, {1, 4, 1, 4}},
      {"switch off: timeout flags name no socket", sim::ReportPolicy::kSwitchOffGoOn, 0, 0xF0, true, {1, 1, 1, 1}},
      {"switch off DUT 1 beside a timeout", sim::ReportPolicy::kSwitchOffGoOn, 0, 0x12, true, {1, 1, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::HostConfig config = SmallConfig();
    config.report_policy = c.policy;
    // The other policies pass 0 here, which the host accepts; only kStopForSocket needs a socket
    // from 1 to 4.
    config.report_stop_socket = c.stop_socket;
    sim::SimHost host(config);
    EXPECT_EQ(host.SocketFailReport(AT::PROGRAM, c.mask, 0x00012003, 0x00FE), c.answer);
    for (uint32_t socket = 1; socket <= 4; ++socket)
      EXPECT_EQ(host.SocketStateGet(static_cast<uint16_t>(socket)), c.states[socket - 1]) << "socket " << socket;
    // The record carries the answer as well, and a report that was answered with "go on" is logged
    // like any other.
    const std::vector<sim::FailReportRecord> expected{{AT::PROGRAM, c.mask, 0x00012003, 0x00FE, c.answer}};
    EXPECT_EQ(host.FailReports(), expected);
  }
  const sim::FailReportRecord stop{AT::VERIFY, 0x11, 0x00012003, 0x00FE, false};
  EXPECT_EQ(stop.Text(), "VERIFY mask 0x11 address 0x00012003 data 0x00FE: stop");
}

// Calls are numbered from 1 and both limits apply together. In "both", call 1 is refused by its
// number, call 2 passes with 8 bytes, and call 3 is refused because 17 is above 16. A size equal
// to the threshold still passes.
TEST_F(HostTest, MemAllocInjectionRefusesTheChosenCalls) {
  struct Case {
    const char* what;
    std::optional<uint32_t> fail_call, fail_above;
    uint32_t memory;
    // Blocks stay allocated until the case ends, so sizes add up against the memory limit. With
    // 100 bytes, 60 fits, 41 would make 101 and is refused, and 40 then fills it exactly. Adding
    // 0xFFFFFFFF to 100 would wrap to 99 in 32 bits, so the last size also checks that the sum
    // does not overflow.
    std::vector<uint32_t> sizes;
    std::vector<bool> handed_out;
  } cases[] = {
      {"no injection", {}, {}, 1u << 20, {8, 0, 4096}, {true, true, true}},
      {"the second call", 2, {}, 1u << 20, {8, 8, 8}, {true, false, true}},
      {"above 100 bytes", {}, 100, 1u << 20, {100, 101, 0, 5000}, {true, false, true, false}},
      {"both", 1, 16, 1u << 20, {8, 8, 17}, {false, true, false}},
      {"beyond the host's memory", {}, {}, 100, {60, 41, 40, 0xFFFFFFFF}, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::HostConfig config = SmallConfig();
    config.mem_fail_call = c.fail_call;
    config.mem_fail_above_bytes = c.fail_above;
    config.memory_bytes = c.memory;
    sim::SimHost host(config);
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      void* p = host.MemAlloc(c.sizes[i]);
      // A request for 0 bytes must also give a non-null pointer, since null is how a refusal is
      // recognised.
      EXPECT_EQ(p != nullptr, c.handed_out[i]) << "call " << i + 1;
      if (p) blocks.push_back(p);
    }
    for (void* p : blocks) host.MemFree(p);
    // Refused requests count as calls too, which is what keeps the call numbers in step with the
    // table.
    EXPECT_EQ(host.Memory().Calls(), c.sizes.size());
    EXPECT_EQ(host.Memory().Refused(), static_cast<uint32_t>(std::count(c.handed_out.begin(), c.handed_out.end(), false)));
    EXPECT_TRUE(host.Memory().Live().empty());
  }
}

TEST_F(HostTest, MemoryIsTrackedAndTheLeakListNamesWhatWasNotFreed) {
  sim::SimHost host(SmallConfig());
  auto* a = static_cast<uint8_t*>(host.MemAlloc(10));
  void* b = host.MemAlloc(20);
  auto* c = static_cast<uint8_t*>(host.MemAlloc(30));
  ASSERT_TRUE(a && b && c);
  // The earlier blocks have 10 and 20 bytes, sizes that are no multiple of the usual alignment,
  // yet the next block must suit any standard type.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % alignof(std::max_align_t), 0u);
  EXPECT_EQ(a[0], 0xA5);  // fresh memory is not zero
  EXPECT_EQ(c[29], 0xA5);
  EXPECT_EQ(host.Memory().BytesInUse(), 60u);
  host.MemFree(b);
  host.MemFree(nullptr);  // as free(): nothing happens
  EXPECT_EQ(host.Memory().BytesInUse(), 40u);
  // The peak keeps the highest total, 10 + 20 + 30, although use has dropped to 40.
  EXPECT_EQ(host.Memory().PeakBytes(), 60u);
  // Each entry is the number of the allocating call and its size. Call 2 was freed, and the later
  // block keeps number 3, so a leak can be traced to its call.
  EXPECT_EQ(host.Memory().Live(), (std::vector<sim::Allocation>{{1, 10}, {3, 30}}));
  EXPECT_TRUE(Breaks().empty());

  host.MemFree(b);  // twice
  int local = 0;
  host.MemFree(&local);  // never handed out
  EXPECT_EQ(Breaks(), (std::vector<std::string>{
                          "host: MemFree(ptr): a pointer the host did not hand out or has freed already",
                          "host: MemFree(ptr): a pointer the host did not hand out or has freed already"}));
  EXPECT_EQ(host.Memory().BytesInUse(), 40u);  // a bad free frees nothing
}

// The return value alone tells whether a setting exists. The second case is found with the value
// 0, so a caller cannot use 0 as a sign of absence, and on a miss the caller's preset default
// survives.
TEST_F(HostTest, ASettingThatMissesLeavesTheValueAlone) {
  sim::SimHost host(SmallConfig());
  struct Case {
    const char* name;
    bool found;
    uint32_t value;
  } cases[] = {
      {"Bad block handling type", true, 3},
      {"Debug Messages in Eventlog", true, 0},
      {"Bad block handling type ", false, 0xDEADBEEF},  // names match exactly
      {"bad block handling type", false, 0xDEADBEEF},
      {"Partition Name", false, 0xDEADBEEF},  // a string setting has no value
  };
  for (const Case& c : cases) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(host.SFValueGet(c.name, &value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }

  char sentinel[] = "untouched";
  char* text = sentinel;
  // The small "n" makes the name miss, so the pointer must still lead to the sentinel afterwards.
  EXPECT_FALSE(host.SFStringGet("Partition name", &text));
  EXPECT_EQ(text, sentinel);
  ASSERT_TRUE(host.SFStringGet("Partition Name", &text));
  EXPECT_STREQ(text, "boot");
  char* again = nullptr;
  ASSERT_TRUE(host.SFStringGet("Partition Name", &again));
  EXPECT_EQ(again, text);  // the same text for the whole job
}

// The return value is the number of bytes really copied. At offset 60 of the 64-byte image only 4
// of 16 are left, so 4 is returned; at or beyond the end it is 0. Callers have to compare it with
// the size they asked for.
TEST_F(HostTest, ImageBufGetCopiesShortAtTheImageEndAndNeverRepoints) {
  struct Case {
    uint32_t offset, bytes, copied;
  } cases[] = {{0, 16, 16}, {60, 16, 4}, {63, 1, 1}, {64, 8, 0}, {4000, 8, 0}, {8, 0, 0}};
  sim::SimHost host(SmallConfig());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", " << c.bytes << " bytes");
    // The image holds only the values 0 to 63, so 0xEE marks bytes that were not written.
    std::vector<uint8_t> buffer(32, 0xEE);
    uint8_t* dest = buffer.data();
    EXPECT_EQ(host.ImageBufGet(c.offset, &dest, c.bytes), c.copied);
    EXPECT_EQ(dest, buffer.data());
    for (uint32_t i = 0; i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], i < c.copied ? c.offset + i : 0xEE) << "byte " << i;
  }
}

TEST_F(HostTest, AnInjectedShortImageBufGetCutsOnlyItsCall) {
  sim::HostConfig config = SmallConfig();
  // The second ImageBufGet call gets at most 5 bytes, although 16 are available at its offset.
  config.image_short = sim::ShortImageRead{2, 5};
  sim::SimHost host(config);
  std::vector<uint8_t> buffer(16, 0xEE);
  uint8_t* dest = buffer.data();
  EXPECT_EQ(host.ImageBufGet(0, &dest, 16), 16u);
  // Without the refill, bytes left from the first read would stand at index 5 and hide where the
  // short copy ended.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_EQ(host.ImageBufGet(20, &dest, 16), 5u);
  // The last copied byte: offset 20 + 4 = 24, as image byte i has the value i.
  EXPECT_EQ(buffer[4], 24);
  EXPECT_EQ(buffer[5], 0xEE);
  EXPECT_EQ(host.ImageBufGet(20, &dest, 16), 16u);
}

// SectorSelectSet only stages a change, and SectorSelectGet goes on answering from the selection
// in force. Staged changes take effect at SectorSelectCommit or at the next BeginOperation,
// whichever the case uses.
TEST_F(HostTest, AStagedSelectionIsInvisibleUntilApplied) {
  enum class Apply { kNothing, kCommit, kNextOperation };
  for (Apply apply : {Apply::kNothing, Apply::kCommit, Apply::kNextOperation}) {
    SCOPED_TRACE(static_cast<int>(apply));
    sim::HostConfig config = SmallConfig();
    config.selection[1].assign(16, true);
    config.selection[1][3] = false;
    sim::SimHost host(config);
    // The arguments are kind, sector and selection: this selects sector 3 for programming, and the
    // next line deselects sector 5 for erasing.
    host.SectorSelectSet(1, 3, 1);
    host.SectorSelectSet(0, 5, 0);
    host.SectorSelectSet(0, 6, 0);
    host.SectorSelectSet(0, 6, 1);  // the later change wins
    EXPECT_FALSE(host.SectorSelectGet(1, 3));
    EXPECT_TRUE(host.SectorSelectGet(0, 5));
    if (apply == Apply::kCommit) host.SectorSelectCommit();
    if (apply == Apply::kNextOperation) host.BeginOperation();
    const bool applied = apply != Apply::kNothing;
    EXPECT_EQ(host.SectorSelectGet(1, 3), applied);
    // Negated because this change removes a sector while the one on sector 3 adds one.
    EXPECT_EQ(host.SectorSelectGet(0, 5), !applied);
    EXPECT_TRUE(host.SectorSelectGet(0, 6));
    EXPECT_TRUE(host.SectorSelectGet(0, 4));  // untouched sectors stay selected
  }
}

TEST_F(HostTest, WorkSpaceKeepsItsContentBetweenOperations) {
  sim::SimHost host(SmallConfig());
  void* space = nullptr;
  host.BeginOperation();
  ASSERT_EQ(host.WorkSpaceGet(&space), 1024u);
  ASSERT_NE(space, nullptr);
  // Fills all 1024 bytes, so the later look at index 1023 covers the end of the space as well as
  // its survival across the bracket.
  std::memset(space, 0x5A, 1024);
  host.EndOperation();
  host.BeginOperation();
  void* again = nullptr;
  EXPECT_EQ(host.WorkSpaceGet(&again), 1024u);
  EXPECT_EQ(again, space);
  EXPECT_EQ(static_cast<uint8_t*>(again)[1023], 0x5A);
  host.EndOperation();

  sim::HostConfig none = SmallConfig();
  none.work_space_bytes = 0;
  sim::SimHost bare(none);
  // space still holds the first host's pointer, so the null check below proves that the call
  // writes null when there is no work space.
  EXPECT_EQ(bare.WorkSpaceGet(&space), 0u);
  EXPECT_EQ(space, nullptr);
}

TEST_F(HostTest, InfoOptionAndJobAnswersComeFromTheJob) {
  sim::HostConfig config = SmallConfig();
  config.image_words_high_byte_first = false;
  config.job_type = 2;
  sim::SimHost host(config);
  // With image_size not set, the size is taken from the image itself and given as decimal text.
  EXPECT_STREQ(host.InfoStringGet(0x12), "64");
  EXPECT_STREQ(host.InfoStringGet(0x13), "Simulated programmer host");
  // Compares pointers, not text: asking twice must give the same string.
  EXPECT_EQ(host.InfoStringGet(0x12), host.InfoStringGet(0x12));
  EXPECT_FALSE(host.OptionGet(8));
  EXPECT_EQ(host.JobTypeGet(), 2u);

  sim::HostConfig streamed = SmallConfig();
  streamed.image_size = 5000000000ull;  // a stream beyond 32 bits
  sim::SimHost big(streamed);
  // The size must stay 64-bit on its way to text, since 32 bits end at 4294967295.
  EXPECT_STREQ(big.InfoStringGet(0x12), "5000000000");
  EXPECT_TRUE(big.OptionGet(8));
  EXPECT_EQ(big.JobTypeGet(), 1u);
}

TEST_F(HostTest, PinValidAnswersTheConfiguredSet) {
  sim::SimHost every(SmallConfig());
  // PIN_NONE is refused even when no set of valid pins is configured, while other pins, such as
  // number 179, are then accepted.
  EXPECT_FALSE(every.PinValid(PIN_NONE));
  EXPECT_TRUE(every.PinValid(PIN_CE));
  EXPECT_TRUE(every.PinValid(static_cast<PIN_NAME_E>(179)));

  sim::HostConfig config = SmallConfig();
  config.valid_pins = std::set<uint32_t>{PIN_CE, PIN_WP};
  sim::SimHost some(config);
  EXPECT_TRUE(some.PinValid(PIN_WP));
  EXPECT_FALSE(some.PinValid(static_cast<PIN_NAME_E>(179)));
  EXPECT_FALSE(some.PinValid(PIN_NONE));
}

TEST_F(HostTest, MassStorageCtrlDelegatesToItsHandler) {
  sim::SimHost host(SmallConfig());
  uint64_t a = 0, b = 7, c = 0;
  // Without a handler the call answers false and leaves the three values as they are, which the
  // next recorded call confirms with 0, 7, 0.
  EXPECT_FALSE(host.MassStorageCtrl(1, &a, &b, &c));  // no handler yet
  host.SetMassStorageHandler([](uint32_t op, uint64_t* x, uint64_t* y, uint64_t*) {
    if (op != 1) return false;
    *x = 1;
    *y = 4096;
    return true;
  });
  EXPECT_TRUE(host.MassStorageCtrl(1, &a, &b, &c));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 4096u);
  EXPECT_FALSE(host.MassStorageCtrl(3, &a, &b, &c));
  // The record shows the values as they were on entry, followed by the answer. The second call
  // therefore reads 0, 7, 0 although its handler wrote 1 and 4096; those appear only as the input
  // of the third call.
  EXPECT_EQ(host.CallTexts(), (std::vector<std::string>{"MassStorageCtrl(1, 0, 7, 0) -> 0",
                                                        "MassStorageCtrl(1, 0, 7, 0) -> 1",
                                                        "MassStorageCtrl(3, 1, 4096, 0) -> 0"}));
}

}  // namespace
