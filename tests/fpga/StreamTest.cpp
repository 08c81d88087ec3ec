// The mass-storage stream of the streaming FPGAs: the driver's streaming operations
// against the mass-storage model, the ring, and the page state machine's streamed starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceRecords.h"
#include "ErrorCodes.h"
#include "SmFixture.h"
#include "clock/Clock.h"
#include "fpga/MassStorage.h"

namespace fpga_test {
namespace {

namespace msr = sim::ms_reg;
using AT = AlgorithmTypes;

// The ring is 0x4800 bytes. Priming fills kPrimed bytes of it, and loads then add pages of 512
// bytes.
constexpr uint32_t kRing = addr::kStreamBufferBytes;
constexpr uint32_t kPrimed = sim::kStreamPrimeBytes;
constexpr uint32_t kRows[4] = {3, 9, 17, 30};

// Byte i of the stream: its lap through the ring shows too.
std::vector<uint8_t> StreamImage(uint32_t bytes) {
  std::vector<uint8_t> image(bytes);
  // The product repeats after 256 bytes, and i >> 9 adds one for each 512-byte page. Stream byte 0
  // is 0 and byte 0x4800, at the same ring place one lap later, is 0x24, so stale ring data cannot
  // pass for new.
  for (uint32_t i = 0; i < bytes; ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  return image;
}

// Joins the three sides of a stream: the host's image, the ring in the FPGA and the driver.
// UpStreaming comes first, then StreamDriver, which also starts the stream, so a test begins with
// stream bytes from 0 on in the ring. Ring shows what the ring holds and StreamBytes what the
// image says it should hold; most checks compare the two.
class StreamTest : public SmTest {
 protected:
  // A test passes only if the stream's protocol log is empty at its end. One that provokes an
  // entry on purpose has to check it and clear it first.
  void TearDown() override {
    if (programmer_ && programmer_->MassStorageModel()) {
      EXPECT_EQ(Ms().ProtocolLog(), std::vector<std::string>{});
    }
    SmTest::TearDown();
  }

  // Four small chips of the width on 0xF117, the host's image the stream.
  void UpStreaming(uint32_t bus_width = 16, const sim::MassStorageConfig& ms = {}) {
    sim::ProgrammerConfig c = SmProgrammer(bus_width, 0xF117, 2);
    c.host.image = StreamImage(0x20000);
    c.mass_storage = ms;
    Up(c);
  }
  // The driver with the state machine's geometry, without an accelerated Initialize's
  // self tests (about 10 M accesses): the version register reads as a standard FPGA
  // while the driver initialises, and the streaming addresses are derived all the same.
  NANDHardwareAPI& StreamDriver(uint32_t bus_width = 16) {
    // Forces the top four bits of the version to 0, so 0xF117 reads as 0x0117. It must be lifted
    // again right after Driver, or later reads would still see a standard FPGA.
    Regs().StickBits(addr::FpgaReg(12), 0xF000, false);
    NANDHardwareAPI& api = Driver();
    Regs().StickBits(addr::FpgaReg(12), 0, false);
    api.InitPins(kCe, kWe, kOe, kAle, kCle);
    NAND_API_PARMS p{kPageWords, 4, bus_width, 0, 1, 0};
    api.SM_InitNandParameters(&p);
    // The module's first query starts the host's stream, primed at 0.
    uint64_t a = 0, b = 0, c = 0;
    // Call 1 is the query. It gives back in b the position a seek or the start primed, or all ones
    // once a load has used the priming.
    Host().MassStorageCtrl(1, &a, &b, &c);
    return api;
  }

  sim::MassStorage& Ms() { return *programmer_->MassStorageModel(); }
  const std::vector<uint8_t>& Image() { return Host().Config().image; }
  // Behind the image the stream goes on with 0xFF.
  uint8_t StreamByte(uint64_t pos) { return pos < Image().size() ? Image()[pos] : 0xFF; }
  // Ring bytes as the machine sees them.
  std::vector<uint8_t> Ring(uint32_t offset, uint32_t bytes) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < bytes; ++i) {
      const uint32_t at = (offset + i) % kRing;
      // The lowest address is the top byte of a 32-bit word: ring byte 5 is in the word at 4,
      // shifted down by 16. Offsets count modulo the ring, so a range may run over its end.
      out.push_back(static_cast<uint8_t>(Sm().PeekWord(addr::kStreamBuffer + (at & ~3u)) >> (8 * (3 - at % 4))));
    }
    return out;
  }
  std::vector<uint8_t> StreamBytes(uint64_t from, uint32_t bytes) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(StreamByte(from + i));
    return out;
  }
  // Runs a load to its end.
  void LoadAndWait(NANDHardwareAPI& api, int pages) {
    // Only starts the load; the bytes count as loaded when the wait has returned.
    api.SD_MassStorageLoad(pages);
    api.SD_MassStorageWaitDone();
  }
  std::string LogText() {
    std::string s;
    for (const std::string& line : Ms().ProtocolLog()) s += line + "\n";
    return s;
  }
  // A null message demands an abort that carries none. The ASSERT leaves just this helper, so the
  // calling test goes on after a missing abort.
  static void ExpectAbort(const std::optional<HostAbort>& a, uint32_t code, const char* message) {
    ASSERT_TRUE(a) << "no abort";
    EXPECT_EQ(a->code, code);
    EXPECT_EQ(a->has_message, message != nullptr);
    if (message) {
      EXPECT_EQ(a->message, message);
    }
  }
};

TEST_F(StreamTest, LoadsPutStreamPagesIntoTheRingAndStayBusyTheirTime) {
  struct Case {
    const char* what;
    uint64_t rate;
    uint32_t at, pages;
    bool wrap;
    const char* log;  // a protocol log line holding this, or null
  } cases[] = {
      {"one page, 10 MB/s", 10'000'000, kPrimed, 1, true, nullptr},
      {"five pages, 20 MB/s", 20'000'000, kPrimed, 5, true, nullptr},
      {"across the ring's end in wrap mode", 10'000'000, kRing - 0x400, 4, true, nullptr},
      {"past the ring's end without wrap mode", 10'000'000, kRing - 0x400, 4, false, "without wrap mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::MassStorageConfig ms;
    ms.bytes_per_second = c.rate;
    UpStreaming(16, ms);
    NANDHardwareAPI& api = StreamDriver();
    api.ZK_MassStorageSetAddrWrapMode(c.wrap);
    api.ZK_MassStorageSetBRAMAddr(c.at);
    // The stream already stands behind the primed bytes, so the first load continues at stream
    // byte kPrimed, whatever ring address it goes to.
    const uint64_t from = programmer_->Stream().Position();
    ASSERT_EQ(from, kPrimed);
    const uint32_t bytes = 512 * c.pages;
    // 512 bytes at 10 MB/s take 51,200 ns; five pages at 20 MB/s take 128,000 ns.
    const sim::clock::Nanos busy = bytes * 1'000'000'000ull / c.rate;

    const sim::clock::Nanos before = sim::clock::Now();
    api.SD_MassStorageLoad(static_cast<int>(c.pages));
    EXPECT_TRUE(Ms().Busy());
    EXPECT_EQ(api.ZK_MassStorageGetCurrentBRAMBuffer(), 0u);
    // Counted from before the call, whose own accesses take time too, so one nanosecond short of
    // the full time the load has to be busy still.
    sim::clock::AdvanceTo(before + busy - 1);
    EXPECT_TRUE(Ms().Busy());
    api.SD_MassStorageWaitDone();
    EXPECT_FALSE(Ms().Busy());
    // The driver waits only for what is left of the load, so the stall is at most the load's whole
    // time.
    EXPECT_LE(Ms().StallTime(), busy);
    EXPECT_GT(Ms().StallTime(), 0u);

    // Starting 0x400 before the end without wrap mode, two of the four pages fit and the rest is
    // not stored. The stream position still moves on by four pages.
    const uint32_t stored = c.wrap ? bytes : kRing - c.at;
    EXPECT_EQ(Ring(c.at, stored), StreamBytes(from, stored));
    EXPECT_EQ(programmer_->Stream().Position(), from + bytes);
    // The register holds twice the ring address. With wrap mode, 0x4400 + 0x800 becomes 0x400 and
    // reads 0x800; without it the address runs on to 0x4C00 and reads 0x9800.
    EXPECT_EQ(bus::Read32(api.m_ZK_BRAM_ADDR_REG), 2 * (c.wrap ? (c.at + bytes) % kRing : c.at + bytes));
    EXPECT_EQ(Ms().Loads(), 1u);
    uint64_t a = 0, b = 0, z = 0;
    Host().MassStorageCtrl(1, &a, &b, &z);
    EXPECT_EQ(b, ~uint64_t{0}) << "a load consumes the priming";
    if (c.log) {
      EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
      // Needed for TearDown, which accepts no entries.
      Ms().ClearProtocolLog();
    }
  }
}

TEST_F(StreamTest, SeeksPrimeTheRingAtZeroOrAtTheUpperHalf) {
  for (bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "bit 14 set" : "bit 14 clear");
    sim::MassStorageConfig ms;
    ms.prime_upper_half = upper;
    UpStreaming(16, ms);
    NANDHardwareAPI& api = StreamDriver();
    // Where the priming goes is the configuration's choice. The driver's current buffer number
    // follows it, 1 for the upper half.
    const uint32_t at = upper ? kPrimed : 0;
    EXPECT_EQ(api.ZK_MassStorageGetCurrentBRAMBuffer(), upper ? 1u : 0u);
    EXPECT_EQ(Ring(at, kPrimed), StreamBytes(0, kPrimed)) << "primed at the job's start";
    // Call 3 is the seek, here to stream byte 0x3000. It primes the same half again with the bytes
    // from there.
    uint64_t a = 1, b = 0x3000, z = 0;
    ASSERT_TRUE(Host().MassStorageCtrl(3, &a, &b, &z));
    EXPECT_EQ(Ring(at, kPrimed), StreamBytes(0x3000, kPrimed));
    EXPECT_EQ(Ms().HeldPosition(at + 5), 0x3005u);
    // Zeroed first, so the values checked next can only come from the query.
    a = 0, b = 0;
    Host().MassStorageCtrl(1, &a, &b, &z);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 0x3000u);
  }
}

TEST_F(StreamTest, StuckOrFailingMassStorageStopsTheDriver) {
  using Kind = sim::MassStorageFault::Kind;
  struct Case {
    const char* what;
    Kind kind;
    uint32_t bits;
  } cases[] = {
      {"busy never clears", Kind::kStuckBusy, 0},
      {"error bit 11", Kind::kErrorBits, 0x800},
      {"error bit 12", Kind::kErrorBits, 0x1000},
      {"error bit 13", Kind::kErrorBits, 0x2000},
      {"all three: bit 11 is named", Kind::kErrorBits, 0x3800},
  };
  std::vector<uint16_t> lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpStreaming();
    NANDHardwareAPI& api = StreamDriver();
    api.ZK_MassStorageSetAddrWrapMode(1);
    api.ZK_MassStorageSetBRAMAddr(kPrimed);
    // The 2 picks the second load, so the first one shows the same path without a fault.
    Ms().InjectFault({c.kind, 2, c.bits == 0 ? 0x800 : c.bits});
    LoadAndWait(api, 1);  // the first load is sound
    api.SD_MassStorageLoad(1);
    if (c.kind == Kind::kStuckBusy) {
      // 1 ms is many times the length of a one-page load, so a busy bit still set is the fault and
      // not the transfer.
      sim::clock::Advance(1'000'000);
      ExpectAbort(Raised([&] { api.SD_MassStorageLoad(1); }), ERR_RUNTIME, nullptr);
      ExpectAbort(Raised([&] { api.ZK_MassStorageSetBRAMAddr(0); }), ERR_RUNTIME, "SM_BUSY\n");
    }
    const std::optional<HostAbort> a = Raised([&] { api.SD_MassStorageWaitDone(); });
    ExpectAbort(a, ERR_RUNTIME, nullptr);
    // These aborts carry no message, so the source line is what tells one check of the driver from
    // another.
    if (a) lines.push_back(a->line);
    // With the fault gone the same driver object must work again: an abort leaves nothing behind
    // that blocks the next load.
    Ms().ClearFaults();
    EXPECT_FALSE(Raised([&] { api.SD_MassStorageWaitDone(); }));
    EXPECT_FALSE(Raised([&] { LoadAndWait(api, 1); }));
  }
  // Busy, then bits 11, 12 and 13, each its own check in that order.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_LT(lines[0], lines[1]);
  EXPECT_LT(lines[1], lines[2]);
  EXPECT_LT(lines[2], lines[3]);
  // With three error bits at once the abort comes from the line for bit 11 alone, the first of the
  // three. These comparisons fix the order of the checks in the driver's source.
  EXPECT_EQ(lines[4], lines[1]);
}

TEST_F(StreamTest, RingAddressReadsBackWithoutItsLowBits) {
  UpStreaming();
  NANDHardwareAPI& api = StreamDriver();
  api.ZK_MassStorageSetAddrWrapMode(1);
  api.ZK_MassStorageSetBRAMAddr(0x1FFD);  // 2a = 0x3FFA reads back as 0x3FF8
  // The driver must accept this difference between written and read value. The load then goes to
  // ring address 0x1FFC, half of 0x3FF8.
  EXPECT_EQ(bus::Read32(api.m_ZK_BRAM_ADDR_REG), 0x3FF8u);
  LoadAndWait(api, 1);
  EXPECT_EQ(Ms().HeldPosition(0x1FFC), uint64_t{kPrimed});
  // Setting 0x2000 writes 0x4000 and now reads 0x4010. That is not just lost low bits, so the
  // driver has to abort.
  Regs().StickBits(api.m_ZK_BRAM_ADDR_REG, 0x10, true);
  ExpectAbort(Raised([&] { api.ZK_MassStorageSetBRAMAddr(0x2000); }), ERR_RUNTIME, "i=000\n");
  Regs().StickBits(api.m_ZK_BRAM_ADDR_REG, 0, false);
}

TEST_F(StreamTest, CopyBRAMBufferReadsTheRingWindowWrapping) {
  struct Case {
    const char* what;
    uint32_t offset, bytes;
    bool set_length;
  } cases[] = {
      {"inside the ring", 0x100, 64, false},
      {"across the ring's end", kRing - 8, 16, true},
      {"an offset past the ring counts modulo", kRing + 4, 8, true},
  };
  UpStreaming();
  NANDHardwareAPI& api = StreamDriver();
  // The whole ring holds stream bytes 0 .. 0x47FF.
  api.ZK_MassStorageSetAddrWrapMode(1);
  api.ZK_MassStorageSetBRAMAddr(kPrimed);
  // Fills the ring from behind the priming to its end, so that ring offset and stream position are
  // the same number.
  LoadAndWait(api, (kRing - kPrimed) / 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker in both length registers: it has to survive a copy that leaves the lengths alone
    // and be replaced in both by one that sets them.
    bus::Write32(msr::kLength, 0x1234);
    bus::Write32(msr::kLengthCopy, 0x1234);
    // Four bytes more than asked for, to catch a copy that writes past its end.
    std::vector<uint8_t> dest(c.bytes + 4, 0xEE);
    api.ZK_CopyBRAMBuffer(dest.data(), c.bytes, c.offset, c.set_length);
    std::vector<uint8_t> expected;
    // With offset kRing - 8 and 16 bytes, 8 come from the end of the ring and 8 from its start;
    // kRing + 4 reads from byte 4.
    for (uint32_t i = 0; i < c.bytes; ++i) expected.push_back(StreamByte((c.offset + i) % kRing));
    expected.insert(expected.end(), 4, 0xEE);
    EXPECT_EQ(dest, expected);
    EXPECT_EQ(bus::Read32(msr::kLength), c.set_length ? c.bytes : 0x1234u);
    EXPECT_EQ(bus::Read32(msr::kLengthCopy), c.set_length ? c.bytes : 0x1234u);
  }
  uint8_t dest[8];
  // Length and offset are each refused unless they are multiples of 4, and the two messages tell
  // which one was wrong.
  ExpectAbort(Raised([&] { api.ZK_CopyBRAMBuffer(dest, 6, 0, false); }), ERR_ASSERT, "assert failed: (nBytes%4)==0");
  ExpectAbort(Raised([&] { api.ZK_CopyBRAMBuffer(dest, 8, 2, false); }), ERR_ASSERT,
              "assert failed: (byte_addr%4)==0");
}

// A streamed start hands the machine its address in slot s and the bus; the page comes
// from the ring.
class StreamedStartTest : public StreamTest {
 protected:
  void Prepare(NANDHardwareAPI& api, uint32_t slot, uint32_t row_offset = 0) {
    uint32_t address[5] = {};
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t row = kRows[d] + row_offset;
      // Entry 2 carries the low row byte of the four DUTs, DUT 0 lowest, and entry 3 the high
      // byte. Rows 3, 9, 17 and 30 give 0x1E110903. The column entries stay 0, the start of the
      // page.
      address[2] |= (row & 0xFF) << (8 * d);
      address[3] |= ((row >> 8) & 0xFF) << (8 * d);
    }
    api.SM_SetNandAddr(address, slot != 0);
    api.SM_SetSwitchMask(2, 0);
  }
};

TEST_F(StreamedStartTest, StartOpSetsLengthsOffsetAndTheStart) {
  struct Case {
    const char* what;
    AT::DEV_OP_E op;
    uint32_t bus_width, offset;
    bool fresh, set_length, second;
    // The byte offset modulo the ring, in bus words: 0x4804 is byte 4, so 2 on the 16-bit bus. On
    // the 8-bit bus 0x48 stays 0x48.
    uint32_t stream_offset;  // what register B+0xB0 gets
    uint64_t programs, compares;
  } cases[] = {
      {"program, 16-bit bus, offset 0x4804", AT::PROGRAM, 16, 0x4804, true, true, false, 2, 1, 0},
      {"compare on the 8-bit bus, second slot", AT::VERIFY, 8, 0x48, true, true, true, 0x48, 0, 1},
      {"compare continued, lengths kept", AT::VERIFY, 16, 0, false, false, false, 0, 0, 1},
      {"blank check compares", AT::BLANK_CHECK, 16, 0x90, true, true, false, 0x48, 0, 1},
      {"a read starts nothing", AT::READ, 16, 0, true, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpStreaming(c.bus_width);
    NANDHardwareAPI& api = StreamDriver(c.bus_width);
    const uint32_t bytes = kPageWords * c.bus_width / 8;
    // Where the driver is to set the lengths they start out wrong, so the check proves the write.
    // Where it keeps them they start out right, since a wrong one would be logged and fail
    // TearDown.
    bus::Write32(msr::kLength, c.set_length ? 0x1234 : bytes);
    bus::Write32(msr::kLengthCopy, c.set_length ? 0x1234 : bytes);
    Prepare(api, c.second);
    api.ZK_StartOp(c.op, kPageWords, c.offset, c.fresh, c.set_length, c.second);
    EXPECT_EQ(Regs().Get(msr::kLength), bytes);
    EXPECT_EQ(Regs().Get(msr::kLengthCopy), bytes);
    EXPECT_EQ(Regs().Get(sim::sm_reg::kLength), kPageWords | (c.second ? kSecondBuffer : 0));
    EXPECT_EQ(Regs().Get(sim::sm_reg::kStreamOffset), c.stream_offset);
    // Read before the wait: a run counts from its start, and an operation that starts nothing
    // leaves both counts at 0.
    EXPECT_EQ(Sm().Programs(), c.programs);
    EXPECT_EQ(Sm().Compares(), c.compares);
    // The compares meet erased chips here. A mismatch goes to the compare result and not to the
    // status byte, so 0 is right for them too.
    EXPECT_EQ(WaitIdle() & 0xFF, 0u);
    api.SM_ResetSwitchMask();
  }
}

TEST_F(StreamedStartTest, StartOpRefusesABusyMachine) {
  UpStreaming();
  NANDHardwareAPI& api = StreamDriver();
  Prepare(api, 0);
  api.ZK_StartOp(AT::PROGRAM, kPageWords, 0, true, true, false);
  ExpectAbort(Raised([&] { api.ZK_StartOp(AT::PROGRAM, kPageWords, 0, true, true, false); }), ERR_ASSERT,
              "ZK_StartOp: SM is busy!");
  // The refused start must not disturb the first run, which still ends without a failed DUT.
  EXPECT_EQ(WaitIdle() & 0xFF, 0u);
  api.SM_ResetSwitchMask();
}

TEST_F(StreamedStartTest, TheMachineProgramsTheStreamBytesItFindsInTheRing) {
  UpStreaming();
  NANDHardwareAPI& api = StreamDriver();
  const uint32_t bytes = kPageWords * 2;
  // Two pages of the priming, then one that a load brings.
  const uint32_t offsets[] = {0, bytes, kPrimed};
  api.ZK_MassStorageSetAddrWrapMode(1);
  api.ZK_MassStorageSetBRAMAddr(kPrimed);
  for (uint32_t i = 0; i < 3; ++i) {
    // The third page lies behind the priming, so it has to be loaded before the start that takes
    // it.
    if (offsets[i] == kPrimed) LoadAndWait(api, 1);
    // Slots alternate as a driver would use them. 32 rows more per page is four blocks on, clear
    // of the highest row, 30, so no page is programmed twice.
    Prepare(api, i % 2, 32 * i);
    api.ZK_StartOp(AT::PROGRAM, kPageWords, offsets[i], true, true, i % 2);
    EXPECT_EQ(WaitIdle() & 0xFF, 0u);
    api.SM_ResetSwitchMask();
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t row = kRows[d] + 32 * i;
      EXPECT_EQ(ChipOfDut(d).PeekPage(row / 8, row % 8), Words(16, StreamBytes(offsets[i], bytes)))
          << "page " << i << " DUT " << d;
    }
  }
  EXPECT_EQ(Ms().StreamedStarts(), 3u);
  // The slack is the loaded stream behind the page's end. It is least for the third page: 512
  // bytes were loaded at kPrimed and the page takes the first of them.
  EXPECT_EQ(Ms().MinSlack(), static_cast<int64_t>(512 - bytes));
}

TEST_F(StreamedStartTest, ThePageAStartFindsIsCheckedAgainstTheStream) {
  struct Case {
    const char* what;
    // Runs before Prepare and the start, and so decides what the ring and the length registers
    // hold when the machine looks.
    std::function<void(NANDHardwareAPI&)> before;  // after the priming at 0
    uint32_t offset;
    const char* log;
  } cases[] = {
      {"a page beyond the priming", [](NANDHardwareAPI&) {}, kPrimed, "not yet loaded"},
      {"a load still under way",
       [](NANDHardwareAPI& api) {
         api.ZK_MassStorageSetAddrWrapMode(1);
         api.ZK_MassStorageSetBRAMAddr(kPrimed);
         // Not waited for, so the start comes while the page is still on its way.
         api.SD_MassStorageLoad(1);
       },
       kPrimed, "not yet loaded"},
      {"a later lap overwrote it",
       [this](NANDHardwareAPI& api) {
         api.ZK_MassStorageSetAddrWrapMode(1);
         api.ZK_MassStorageSetBRAMAddr(kPrimed);
         // One page more than the rest of the ring holds, so the last one wraps round and lands on
         // ring byte 0, where the start looks for stream byte 0.
         LoadAndWait(api, (kRing - kPrimed) / 512 + 1);
       },
       0, "overwritten"},
      {"a length register that differs",
       [](NANDHardwareAPI&) { bus::Write32(msr::kLengthCopy, 7); }, 0, "length register 0xFA800240 holds 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpStreaming();
    NANDHardwareAPI& api = StreamDriver();
    // ZK_StartOp is told below to keep the lengths, so they must be right here, and the case that
    // spoils one of them stays spoiled.
    bus::Write32(msr::kLength, kPageWords * 2);
    bus::Write32(msr::kLengthCopy, kPageWords * 2);
    c.before(api);
    Prepare(api, 0);
    api.ZK_StartOp(AT::PROGRAM, kPageWords, c.offset, true, false, false);
    // The machine programs whatever the ring holds and reports success, so the log is the only
    // place where the wrong page shows.
    EXPECT_EQ(WaitIdle() & 0xFF, 0u);
    api.SM_ResetSwitchMask();
    // One case leaves a load running, which has to end before the log is read and cleared.
    api.SD_MassStorageWaitDone();
    EXPECT_NE(LogText().find(c.log), std::string::npos) << LogText();
    Ms().ClearProtocolLog();
  }
}

TEST_F(StreamedStartTest, ALoadIntoThePageTheMachineTakesIsLogged) {
  UpStreaming();
  NANDHardwareAPI& api = StreamDriver();
  Prepare(api, 0);
  api.ZK_StartOp(AT::PROGRAM, kPageWords, 0, true, true, false);
  api.ZK_MassStorageSetAddrWrapMode(1);
  // Points the load at ring byte 0, where the page of the running program begins.
  bus::Write32(api.m_ZK_BRAM_ADDR_REG, 0);
  // Comes while the program still runs, so the load writes into bytes the machine is taking.
  // Waiting for idle first would leave nothing to log.
  api.SD_MassStorageLoad(1);
  api.SD_MassStorageWaitDone();
  EXPECT_NE(LogText().find("while the machine takes the page there"), std::string::npos) << LogText();
  Ms().ClearProtocolLog();
  EXPECT_EQ(WaitIdle() & 0xFF, 0u);
  api.SM_ResetSwitchMask();
}

}  // namespace
}  // namespace fpga_test
