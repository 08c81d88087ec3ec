// Program and Verify of windows fed from the mass-storage stream: the pages go from the
// ring to the chips through the state machine, the host's stream is sought and reported.
// Each case shares one programmer between several windows: an accelerated Initialize's
// self tests are costly.
#include <algorithm>
#include <cstring>

#include "ErrorCodes.h"
#include "StreamFixture.h"
#include "nand/ChipDriver.h"

namespace engine_test {
namespace {

using AT = AlgorithmTypes;
using nand_test::At;
using sim::nand::FaultKind;

constexpr uint64_t kPrimed = 0x2000;

class StreamProgramTest : public StreamOpTest {
 public:
  uint64_t Bb() const { return layout_.BlockBytes(); }
  // Program and Verify of a window, each ALG_OK without a report.
  void ProgramAndVerify(const ImagePageInfo& w) {
    const Outcome p = Program(w);
    ASSERT_FALSE(p.abort) << p.abort->Text();
    ASSERT_EQ(p.result, ALG_OK);
    const Outcome v = Verify(w);
    ASSERT_FALSE(v.abort) << v.abort->Text();
    ASSERT_EQ(v.result, ALG_OK);
  }
  void ExpectImageIn(uint32_t first, uint32_t count) {
    for (uint32_t d = 0; d < 4; ++d)
      EXPECT_EQ(DumpBlocks(d, first, count), Blocks(image_, first, count)) << "DUT " << d << " blocks " << first;
  }
};

TEST_F(StreamProgramTest, WindowsGoFromTheStreamToTheChips) {
  Streaming();
  // A block the host leaves out is not written; the next one is sought in the stream.
  config_.host.selection[1].assign(config_.host.sector_count[1], true);
  config_.host.selection[1][4] = false;
  Up();
  // At position 0 the stream stands primed: the Program does not seek, the Verify seeks
  // back and is a repeated pass. The position reported is what the loads brought,
  // 0x2000 behind the stream.
  ProgramAndVerify(StreamWindow(0, 3));
  EXPECT_EQ(MassStorageCalls(3), std::vector<uint64_t>{0});
  EXPECT_EQ(MassStorageCalls(2), (std::vector<uint64_t>{3 * Bb() - kPrimed, 3 * Bb() - kPrimed}));
  ExpectImageIn(0, 3);

  // A poisoned window: the pages come from the ring, not from the window's memory.
  ProgramAndVerify(StreamWindow(3, 3, true));
  ExpectImageIn(3, 1);
  ExpectImageIn(5, 1);
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(DumpBlocks(d, 4, 1), Erased()) << "DUT " << d;

  // Priming into the ring's upper half: the seek counts 0x2000 more as loaded.
  programmer_->Registers().Set(sim::ms_reg::kControl, programmer_->Registers().Get(sim::ms_reg::kControl) | 0x4000);
  ProgramAndVerify(StreamWindow(6, 2, false, 6 * Bb()));
  ExpectImageIn(6, 2);
  programmer_->Registers().Set(sim::ms_reg::kControl, programmer_->Registers().Get(sim::ms_reg::kControl) & ~0x4000u);

  // Past the scheme's 12 blocks the first pass drains the rest of the window through
  // the ring; each drained page lands at the window's start.
  const ImagePageInfo w = StreamWindow(11, 3, true);
  ASSERT_EQ(Program(w).result, ALG_OK);
  ExpectImageIn(11, 1);
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(DumpBlocks(d, 12, 2), Erased(2)) << "DUT " << d;
  EXPECT_EQ(std::vector<uint8_t>(w.beg_data_p, w.beg_data_p + layout_.PageBytes()), ImagePage(image_, 13, 63));
  EXPECT_EQ(MassStorageCalls(2).back(), 11 * Bb() + 3 * Bb() - kPrimed);

  EXPECT_EQ(MassStorageCalls(3),
            (std::vector<uint64_t>{0, 3 * Bb(), 5 * Bb(), 3 * Bb(), 5 * Bb(), 6 * Bb(), 6 * Bb(), 11 * Bb()}));
  EXPECT_TRUE(Host().FailReports().empty()) << Reports().front();
  // 64 pages of 2112 bytes are 264 loads of 512: the fill levels meet at every block end.
  EXPECT_GE(Ms().MinSlack(), 0);

  // A drain needs a page of window memory to land in.
  ImagePageInfo small = StreamWindow(12, 2);
  small.end_data_p = small.beg_data_p + 15;
  ExpectAbort(Program(small).abort, ERR_ADDRESS, "StdNand", "");
  ExpectStreamIdle();
}

TEST_F(StreamProgramTest, WithoutTheStreamAStreamWindowIsReadAsMemoryByTheStateMachine) {
  for (const char* setting : {"Disable Zeph-Kinter", "Skip Free Pages"}) {
    SCOPED_TRACE(setting);
    // The stream's switch lives for the process: each row starts from the test reset.
    Defaults();
    Streaming();
    Set(setting, 1);
    Up();
    ProgramAndVerify(StreamWindow(0, 2));
    ExpectImageIn(0, 2);
    EXPECT_EQ(Ms().StreamedStarts(), 0u);
    EXPECT_EQ(Ms().Loads(), 0u);
    EXPECT_GT(Sm().Programs(), 0u);
    EXPECT_GT(Sm().Compares(), 0u);
    Finish();
  }
}

TEST_F(StreamProgramTest, AFirstPassReportsAndGoesOnARepeatedPassStops) {
  Streaming();
  config_.host.report_policy = sim::ReportPolicy::kStop;
  Up();
  Inject(1, At(FaultKind::kProgramFail, 1, 7));
  Inject(3, At(FaultKind::kBitFlip, 0, 2, 100, 3));
  const ImagePageInfo w = StreamWindow(0, 3);
  EXPECT_EQ(Program(w).result, ALG_PROGRAM_FAIL);
  // The stream went on: the other pages are in, the position reported.
  for (uint32_t d : {0u, 2u, 3u}) EXPECT_EQ(DumpBlocks(d, 0, 3), Blocks(image_, 0, 3)) << "DUT " << d;
  EXPECT_EQ(ChipPage(1, 2, 63), ImagePage(image_, 2, 63));
  EXPECT_EQ(MassStorageCalls(2), std::vector<uint64_t>{3 * Bb() - kPrimed});
  // The repeated pass stops at the first failure the host refuses.
  EXPECT_EQ(Verify(w).result, ALG_VERIFY_FAIL);
  EXPECT_EQ(Host().FailReports(), (std::vector<sim::FailReportRecord>{{AT::PROGRAM, 0x22, 1u << 12 | 7, 0, false},
                                                                      {AT::VERIFY, 0x08, 2, 0, false}}));
}

// The test scheme's pages come from the window as scheme 1's do; a case turns a page
// into a partial page, a page from elsewhere or a set-mode page.
class StreamSchemeTest : public StreamProgramTest {
 public:
  struct Twist {
    uint32_t block = ~0u, page = ~0u;
    enum Kind { kNone, kPartial, kElsewhere, kSetWrites, kSetLeaves } kind = kNone;
  };
  void Scheme() {
    UseTestScheme();
    Script().words_prog = [this](uint32_t b, uint32_t p) {
      const uint32_t full = layout_.main_words + layout_.spare_words;
      return twist_.kind == Twist::kPartial && b == twist_.block && p == twist_.page ? full - 1 : full;
    };
    Script().page_data = [this](uint32_t b, uint32_t p, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
      const bool here = b == twist_.block && p == twist_.page;
      if (!here || twist_.kind == Twist::kPartial) {
        TestScheme::Live()->BadBlockMgr::PageDataGet(b, p, mode, data, info);
        return;
      }
      uint8_t* page = image_.data() + size_t{b} * layout_.BlockBytes() + size_t{p} * layout_.PageBytes();
      mode = twist_.kind == Twist::kElsewhere ? BadBlockMgr::DATA_MODE_GANG : BadBlockMgr::DATA_MODE_SET;
      for (int d = 0; d < 4; ++d) data[d] = page;
      // A scheme that builds its own pages writes them into the window it is given.
      if (twist_.kind == Twist::kSetWrites && info.source_kind != kStreamSource)
        std::memcpy(info.beg_data_p, page, layout_.PageBytes());
    };
  }
  void TwistPage(uint32_t block, uint32_t page, Twist::Kind kind) { twist_ = {block, page, kind}; }
  // The case's abort, with the interface back and every host block returned.
  void ExpectAbortLeavesAllBack(const Outcome& out, uint32_t code, const char* file, const char* message) {
    ExpectAbort(out.abort, code, file, message);
    ExpectStreamIdle();
    EXPECT_TRUE(Host().Memory().Live().size() == live_) << "host memory left taken";
  }
  Twist twist_;
  std::size_t live_ = 0;
  uint32_t next_ = 0;  // the block of the next case's window
};

TEST_F(StreamSchemeTest, StreamProblemsEndInTheirErrorsAndTheNextPassWorks) {
  Streaming();
  Scheme();
  Up();
  live_ = Host().Memory().Live().size();
  using MsKind = sim::MassStorageFault::Kind;
  struct Case {
    const char* what;
    std::function<void(StreamSchemeTest&)> make, mend;
    bool verify;  // the problem shows in a Verify of the window
    uint32_t code;
    const char* file;
    const char* message;  // "" for none
  } cases[] = {
      {"an error bit of mass storage",
       [](StreamSchemeTest& t) { t.Ms().InjectFault({MsKind::kErrorBits, static_cast<uint32_t>(t.Ms().Loads()) + 3, 0x1000}); },
       [](StreamSchemeTest& t) { t.Ms().ClearFaults(); }, false, ERR_RUNTIME, "NANDHardwareAPI_ZK", ""},
      {"mass storage stuck busy",
       [](StreamSchemeTest& t) { t.Ms().InjectFault({MsKind::kStuckBusy, static_cast<uint32_t>(t.Ms().Loads()) + 2, 0x800}); },
       [](StreamSchemeTest& t) { t.Ms().ClearFaults(); }, false, ERR_RUNTIME, "NANDHardwareAPI_ZK", ""},
      {"a partial page", [](StreamSchemeTest& t) { t.TwistPage(t.next_, 5, Twist::kPartial); },
       [](StreamSchemeTest& t) { t.twist_ = {}; }, false, ERR_RUNTIME, "StdNand", "ZK des not support  partial page yet\n"},
      {"a gang page away from its window position", [](StreamSchemeTest& t) { t.TwistPage(t.next_, 1, Twist::kElsewhere); },
       [](StreamSchemeTest& t) { t.twist_ = {}; }, false, ERR_RUNTIME, "StdNand", "buf_p != data_pp[0]"},
      {"a set-mode answer that leaves the scratch page", [](StreamSchemeTest& t) { t.TwistPage(t.next_, 9, Twist::kSetLeaves); },
       [](StreamSchemeTest& t) { t.twist_ = {}; }, false, ERR_CONFIG, "StdNand", "ZK not compatible with this BBM\n"},
      {"no memory for the scratch page",
       [](StreamSchemeTest& t) {
         t.TwistPage(t.next_, 0, Twist::kSetWrites);
         t.Host().RefuseMemAlloc();
       },
       [](StreamSchemeTest& t) { t.twist_ = {}; }, false, ERR_ASSERT, "StdNand", "assert failed: impi.beg_data_p != NULL"},
      {"a refused seek", [](StreamSchemeTest& t) { t.programmer_->StreamHandler().Inject({{}, 0}); },
       [](StreamSchemeTest& t) { t.programmer_->StreamHandler().Inject({}); }, true, ERR_ZK_SEEK, "StdNand", ""},
      {"a query answering 2", [](StreamSchemeTest& t) { t.programmer_->StreamHandler().Inject({2, {}}); },
       [](StreamSchemeTest& t) { t.programmer_->StreamHandler().Inject({}); }, true, ERR_CONFIG, "StdNand", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ImagePageInfo w = StreamWindow(next_, 1);
    if (c.verify) {
      ASSERT_EQ(Program(w).result, ALG_OK);
    }
    c.make(*this);
    ExpectAbortLeavesAllBack(c.verify ? Verify(w) : Program(w), c.code, c.file, c.message);
    c.mend(*this);
    ProgramAndVerify(w);
    ExpectImageIn(next_, 1);
    ++next_;
  }
  EXPECT_TRUE(TraceLines("This special BBM might can't run with ZK").size() == 1);
  EXPECT_TRUE(Host().FailReports().empty()) << Reports().front();

  // A stop asked for while a window streams: the pass ends, stopped, reset.
  uint32_t asks = 0;
  Host().OnSysEvtChk([&] {
    if (++asks == 2) Host().RequestStop();
  });
  EXPECT_EQ(Program(StreamWindow(next_, 3)).result, ALG_STOPPED);
  ExpectStreamIdle();
}

TEST_F(StreamSchemeTest, SetModePagesGoThroughTheProcessor) {
  Streaming();
  Scheme();
  Up();
  // Accepted: the scheme's answer fills the scratch page; the page is written and
  // compared by the processor between streamed pages.
  TwistPage(0, 3, Twist::kSetWrites);
  ProgramAndVerify(StreamWindow(0, 1));
  ExpectImageIn(0, 1);
  EXPECT_EQ(TraceLines("blk_idx = #0 page_idx = #3 i = 0x").size(), 2u);

  // A set-mode page that fails is reported with its own page; a failing last page once.
  TwistPage(1, 6, Twist::kSetWrites);
  Inject(2, At(FaultKind::kProgramFail, 1, 6));
  Inject(0, At(FaultKind::kProgramFail, 2, 63));
  const ImagePageInfo w = StreamWindow(1, 2);
  EXPECT_EQ(Program(w).result, ALG_OK);
  EXPECT_EQ(Host().FailReports(), (std::vector<sim::FailReportRecord>{
                                      {AT::PROGRAM, 0x04, 1u << 12 | 6, 0x00C0, true},
                                      {AT::PROGRAM, 0x11, 2u << 12 | 63, 0, true},
                                  }));
  EXPECT_EQ(TraceLines("Final Prog/Verify fail @ blk 2, page 63").size(), 1u);
  for (uint32_t d : {1u, 3u}) EXPECT_EQ(DumpBlocks(d, 1, 2), Blocks(image_, 1, 2)) << "DUT " << d;
}

}  // namespace
}  // namespace engine_test
