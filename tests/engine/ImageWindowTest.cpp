// Which blocks of a window an operation walks: clipped to the scheme's count, passed by
// where the host deselects them, stopped when the host asks; windows it cannot take.
#include <algorithm>

#include "ErrorCodes.h"
#include "ImageOpFixture.h"

namespace engine_test {
namespace {

enum class Op { kProgram, kVerify, kRead };

class ImageWindowTest : public ImageOpTest {
 protected:
  Outcome RunOp(Op op, ImagePageInfo window, uint32_t hostOp = sim::kHostOpNone) {
    switch (op) {
      case Op::kProgram: return Program(window, hostOp);
      case Op::kVerify: return Verify(window, hostOp);
      case Op::kRead: break;
    }
    read_back_.assign(image_.size(), 0);
    return ImageOpTest::Read(0, read_back_, window.first_sector, window.num_sectors);
  }
  // The logical blocks the scheme was asked to translate.
  static std::vector<uint32_t> Walked() {
    std::vector<uint32_t> blocks;
    for (const SchemeCall& call : SchemeLog())
      if (call.op == "BlockNumTranslate") blocks.push_back(static_cast<uint32_t>(call.args[0]));
    return blocks;
  }
  // Whether DUT0's chip got a RESET after the last data it took or gave.
  bool ResetLast() {
    const auto& log = ChipOfDut(0).log();
    auto isData = [](const sim::nand::LogEntry& e) {
      return e.kind == sim::nand::CycleKind::kDataIn || e.kind == sim::nand::CycleKind::kDataOut;
    };
    auto isReset = [](const sim::nand::LogEntry& e) {
      return e.kind == sim::nand::CycleKind::kCommand && e.value == 0xFF;
    };
    const auto lastData = std::find_if(log.rbegin(), log.rend(), isData);
    const auto lastReset = std::find_if(log.rbegin(), log.rend(), isReset);
    return lastReset != log.rend() && lastReset < lastData;
  }

  std::vector<uint8_t> read_back_;
};

// ---- the blocks a window reaches ----

struct RangeCase {
  const char* name;
  Op op;
  uint32_t host_op;
  uint32_t first, count;
  std::optional<uint32_t> deselected;
  std::vector<uint32_t> walked;
};

class WindowRangeTest : public ImageWindowTest, public testing::WithParamInterface<RangeCase> {};

constexpr uint32_t kProgBlocks = 6;
constexpr uint32_t kReadBlocks = 8;

TEST_P(WindowRangeTest, WalksTheSchemesBlocks) {
  const RangeCase& c = GetParam();
  UseTestScheme();
  Script().blocks_prog = [] { return kProgBlocks; };
  Script().blocks_read = [] { return kReadBlocks; };
  // Two pages a block are enough to see each block.
  Script().words_prog = [this](uint32_t, uint32_t page) { return page < 2 ? layout_.main_words : 0; };
  Script().words_read = Script().words_prog;
  if (c.deselected) {
    config_.host.selection[1].assign(config_.host.sector_count[1], true);
    config_.host.selection[1][*c.deselected] = false;
  }
  Build();
  Start(true);
  image_ = c.op == Op::kProgram ? MakeImage(kBlocks, 9) : Erased(kBlocks);

  ClearSchemeLog();
  EXPECT_EQ(RunOp(c.op, Window(c.first, c.count), c.host_op).result, ALG_OK);
  EXPECT_EQ(Walked(), c.walked);
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
  EXPECT_TRUE(ResetLast());
  if (c.op == Op::kProgram) {
    // Every block of the window beyond what was walked stays erased, and the status of
    // the last page is taken even when no page was programmed.
    for (uint32_t b = 0; b < kBlocks; ++b)
      EXPECT_EQ(ChipOfDut(0).BlockErased(b), std::find(c.walked.begin(), c.walked.end(), b) == c.walked.end())
          << "block " << b;
    const auto commands = Commands(0);
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const auto& e) { return e.value == 0x70; }));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowRangeTest,
    testing::Values(RangeCase{"ProgramClipped", Op::kProgram, sim::kHostOpProgram, 4, 10, std::nullopt, {4, 5}},
                    RangeCase{"ProgramOverflowingCount", Op::kProgram, sim::kHostOpProgram, 4, 0xFFFFFFFFu,
                              std::nullopt, {4, 5}},
                    RangeCase{"ProgramBeyondTheScheme", Op::kProgram, sim::kHostOpProgram, 7, 3, std::nullopt, {}},
                    RangeCase{"ProgramDeselected", Op::kProgram, sim::kHostOpProgram, 2, 3, 3u, {2, 4}},
                    RangeCase{"VerifyClipped", Op::kVerify, sim::kHostOpNone, 4, 10, std::nullopt, {4, 5}},
                    RangeCase{"VerifyAfterProgram", Op::kVerify, sim::kHostOpVerifyAfterProgram, 4, 10,
                              std::nullopt, {4, 5}},
                    RangeCase{"VerifyAsRead", Op::kVerify, sim::kHostOpVerifyRead, 4, 10, std::nullopt, {4, 5, 6, 7}},
                    RangeCase{"VerifyDeselected", Op::kVerify, sim::kHostOpNone, 2, 3, 3u, {2, 4}},
                    RangeCase{"ReadWalksTheReadCount", Op::kRead, sim::kHostOpNone, 4, 10, std::nullopt,
                              {4, 5, 6, 7}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// ---- the host's stop ----

class WindowStopTest : public ImageWindowTest, public testing::WithParamInterface<Op> {};

TEST_P(WindowStopTest, StopsWithTheFinalReset) {
  const Op op = GetParam();
  UseTestScheme();
  config_.host.sys_evt_stop = sim::SysEvtStop{2, sim::CountScope::kOperation};
  Build();
  Start(true);
  image_ = op == Op::kProgram ? MakeImage(3, 4) : Erased(3);

  ClearSchemeLog();
  EXPECT_EQ(RunOp(op, Window(0, 3)).result, ALG_STOPPED);
  EXPECT_EQ(Walked(), std::vector<uint32_t>{0});
  EXPECT_TRUE(ResetLast());
  EXPECT_EQ(SocketsOff(), 0u);
  EXPECT_TRUE(SchemeOps({"NewImageDataNotify"}).empty());
  if (op == Op::kProgram) {
    EXPECT_FALSE(ChipOfDut(0).BlockErased(0));
    EXPECT_TRUE(ChipOfDut(0).BlockErased(1));
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowStopTest, testing::Values(Op::kProgram, Op::kVerify, Op::kRead),
                         [](const testing::TestParamInfo<Op>& info) {
                           return std::string(info.param == Op::kProgram  ? "Program"
                                              : info.param == Op::kVerify ? "Verify"
                                                                          : "Read");
                         });

// ---- a window fed from mass storage ----

class StreamWindowTest : public ImageWindowTest, public testing::WithParamInterface<Op> {};

TEST_P(StreamWindowTest, RefusedBeforeAnythingIsAddressed) {
  // The path forced by the device; the host may still hand a stream.
  for (TDeviceIdTable& set : device_.sets) set.chip_flags |= 0x4;
  Build();
  Start(true);
  image_ = MakeImage(1, 2);
  ImagePageInfo window = Window(0, 1);
  window.source_kind = kStreamSource;

  ExpectAbort(RunOp(GetParam(), window).abort, ERR_CONFIG, "StdNand",
              "Image window from mass storage is not supported on the processor-driven path");
  EXPECT_TRUE(ChipOfDut(0).log().empty());
  EXPECT_EQ(SocketsOff(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Operations, StreamWindowTest, testing::Values(Op::kProgram, Op::kVerify),
                         [](const testing::TestParamInfo<Op>& info) {
                           return std::string(info.param == Op::kProgram ? "Program" : "Verify");
                         });

}  // namespace
}  // namespace engine_test
