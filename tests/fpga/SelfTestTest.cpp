// The accelerated FPGAs' self tests against faulty registers and memory cells. The
// registers and memories answer on every version, so the tests run on drivers
// initialised without them and call them directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "SmFixture.h"

namespace fpga_test {
namespace {

class SelfTestTest : public SmTest {
 protected:
  NANDHardwareAPI& On(uint32_t version, uint32_t revision) {
    sim::ProgrammerConfig config = SmProgrammer(16, version, revision);
    if (version == 0x0008) {
      Build(config);
      return Driver();
    }
    return DriverWithoutMemoryTest(config);
  }
};

TEST_F(SelfTestTest, RegisterTestNamesTheLastRegisterThatFailed) {
  const BusAddr regs[7] = {addr::kCompareData, addr::FpgaReg(0), addr::FpgaReg(1), addr::FpgaReg(2),
                           addr::FpgaReg(3),   addr::FpgaReg(7), addr::FpgaReg(9)};
  // Bit 0 stuck fails every other value; a whole register stuck high fails them all, so
  // that the later of two registers names the failure.
  struct Case {
    std::vector<int> stuck;  // places 1-7
    uint32_t mask;
    int code;
  } cases[] = {{{1}, 0x1, 1},      {{2}, 0x1, 2},      {{3}, 0x1, 3}, {{4}, 0x1, 4}, {{5}, 0x1, 5},
               {{6}, 0x1, 6},      {{7}, 0x1, 7},      {{1, 5}, 0xFFFF, 5}, {{7, 2}, 0xFFFF, 7}};
  NANDHardwareAPI& api = On(0x0008, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Bit 0 set, as the stuck registers read it.
    const uint16_t before[7] = {0x1111, 0x2223, 0x3333, 0x4445, 0x5555, 0x0001, 0x77};
    for (unsigned j = 0; j < 7; ++j) bus::Write16(regs[j], before[j]);
    for (int place : c.stuck) Regs().StickBits(regs[place - 1], c.mask, true);
    sim::trace::Clear();
    const std::optional<HostAbort> abort = Raised([&] { api.FPGARegisterTest(); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ASSERT);
    EXPECT_EQ(abort->message, "FPGARegisterTest failed - code " + std::to_string(c.code));
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"FPGARegisterTest"});  // no memory test
    for (int place : c.stuck) Regs().StickBits(regs[place - 1], 0, false);
    // Restored as they were.
    if (c.mask == 0x1) {
      for (unsigned j = 0; j < 7; ++j) EXPECT_EQ(bus::Read16(regs[j]), before[j]) << j;
    }
  }
  // Mended, the whole test passes, the memory test with it.
  sim::trace::Clear();
  api.FPGARegisterTest();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"FPGARegisterTest", "FPGATest_BRAM"}));
  EXPECT_EQ(Host().Memory().BytesInUse(), 0u);
}

struct CellCase {
  const char* name;
  uint32_t version, revision;
  BusAddr cell;
  uint32_t mask;
  bool high;
  int code;
};

class BramTest : public SelfTestTest, public testing::WithParamInterface<CellCase> {};

// A stuck-at-1 low bit fails the counting test at once; a stuck-at-0 top bit passes it
// (its values stay below 2^21) and fails the copy test's all-ones word.
const CellCase kCells[] = {
    {"buffer0_counting", 0x0008, 4, addr::kPageBuffer0 + 4 * 5, 0x1, true, 1},
    {"buffer1_counting", 0x0008, 4, addr::kPageBuffer1 + 4 * 5, 0x1, true, 2},
    {"buffer0_copy", 0x0008, 3, addr::kPageBuffer0 + 4 * 2, 0x80000000, false, 50},
    {"slots_copy", 0x0008, 3, addr::kAddressSlots + 4 * 10, 0x80000000, false, 51},
    {"buffer1_copy", 0x0008, 4, addr::kPageBuffer1 + 4 * 2, 0x80000000, false, 52},
    {"stream_counting", 0xF117, 0, addr::kStreamBuffer + 4 * 4000, 0x1, true, 2},
    {"stream_copy", 0xF112, 2, addr::kStreamBuffer + 4 * 4602, 0x80000000, false, 3},
};

TEST_P(BramTest, NamesTheMemoryThatFailed) {
  const CellCase& c = GetParam();
  NANDHardwareAPI& api = On(c.version, c.revision);
  Sm().StickCell(c.cell, c.mask, c.high);
  const std::optional<HostAbort> abort = Raised([&] { api.FPGATest_BRAM(); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ASSERT);
  EXPECT_EQ(abort->message, "Reset to solve: BRAM failed - code " + std::to_string(c.code));
  EXPECT_EQ(Host().Memory().BytesInUse(), 0u);
  // The memories are left cleared.
  Sm().StickCell(c.cell, 0, false);
  const bool stream = c.version != 0x0008;
  for (BusAddr at : {stream ? addr::kStreamBuffer : addr::kPageBuffer0, addr::kAddressSlots, c.cell})
    EXPECT_EQ(bus::Read32(at), 0u) << std::hex << at;
}

INSTANTIATE_TEST_SUITE_P(Cells, BramTest, testing::ValuesIn(kCells),
                         [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fpga_test
