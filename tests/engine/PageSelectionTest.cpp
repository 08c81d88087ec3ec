// Which sockets get a page: each DUT its own data in set mode, the others switched off
// for that page only; no page at all where the scheme gives none; nothing left switched
// off or masked when the scheme aborts.
#include <algorithm>

#include "ErrorCodes.h"
#include "ImageOpFixture.h"
#include "bus/Cpu.h"

namespace engine_test {
namespace {

constexpr uint32_t kBlock = 4;

class PageSelectionTest : public ImageOpTest {
 protected:
  // Block kBlock: page 0 gang, page 1 set mode for DUTs 0 and 2 only, page 2 a null gang
  // page, page 3 gang; no other page.
  void ScriptPages() {
    UseTestScheme();
    for (uint32_t d : {0u, 2u}) {
      own_[d] = ImagePage(MakeImage(1, 20 + d), 0, 7);
    }
    Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo&) {
      mode = page == 1 ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG;
      for (int d = 0; d < 4; ++d) data[d] = nullptr;
      if (abort_page_ && page == *abort_page_) Host().ExceptionThrow(ERR_RUNTIME, 1, "scheme", "page refused");
      if (page == 1) {
        data[0] = own_[0].data();
        data[2] = own_[2].data();
      } else if (page == 0 || page == 3) {
        for (int d = 0; d < 4; ++d) data[d] = image_.data() + size_t{block} * layout_.BlockBytes() + page * layout_.PageBytes();
      }
    };
  }
  // The host calls that switch sockets, from call index `from` on.
  std::vector<std::string> SocketSwitches(size_t from) {
    std::vector<std::string> out;
    const auto texts = Host().CallTexts();
    for (size_t i = from; i < texts.size(); ++i)
      if (texts[i].rfind("SocketStateSet", 0) == 0) out.push_back(texts[i]);
    return out;
  }

  std::vector<uint8_t> own_[4];
  std::optional<uint32_t> abort_page_;
};

TEST_F(PageSelectionTest, SetModePageGoesToItsDutsOnly) {
  config_.host.socket_state[0] = sim::kSocketOff;  // socket 1, DUT 3
  ScriptPages();
  Build();
  Start(true);
  image_ = MakeImage(kBlock + 1, 6);
  const size_t from = Host().Calls().size();

  EXPECT_EQ(Program(Window(kBlock, 1)).result, ALG_OK);

  // DUT 1 (socket 3) sits out page 1 only; socket 1 stays off as the host left it.
  EXPECT_EQ(SocketSwitches(from), (std::vector<std::string>{"SocketStateSet(4, 3)", "SocketStateSet(1, 3)"}));
  const uint32_t b = kBlock << 12;
  EXPECT_EQ(CommandRows(0, 0x80), (std::vector<uint32_t>{b | 0, b | 1, b | 3}));
  EXPECT_EQ(CommandRows(1, 0x80), (std::vector<uint32_t>{b | 0, b | 3}));
  EXPECT_EQ(CommandRows(2, 0x80), (std::vector<uint32_t>{b | 0, b | 1, b | 3}));
  EXPECT_TRUE(CommandRows(3, 0x80).empty());
  EXPECT_EQ(ChipPage(0, kBlock, 1), own_[0]);
  EXPECT_EQ(ChipPage(2, kBlock, 1), own_[2]);
  EXPECT_EQ(ChipPage(1, kBlock, 1), ImagePage(Erased(), 0, 0));
  for (uint32_t dut : {0u, 1u, 2u}) EXPECT_EQ(ChipPage(dut, kBlock, 3), ImagePage(image_, kBlock, 3));
  EXPECT_EQ(SocketsOff(), 1u << 1);

  // The same pages verify, each DUT against its own.
  const size_t verifyFrom = Host().Calls().size();
  EXPECT_EQ(Verify(Window(kBlock, 1)).result, ALG_OK);
  EXPECT_EQ(SocketSwitches(verifyFrom), (std::vector<std::string>{"SocketStateSet(4, 3)", "SocketStateSet(1, 3)"}));
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
}

enum class Op { kProgram, kVerify };

class SchemeAbortTest : public PageSelectionTest, public testing::WithParamInterface<Op> {};

TEST_P(SchemeAbortTest, LeavesNoSocketOffAndNothingMasked) {
  // cmd_flags bit 4 masks interrupts around 8-bit page data; bit 8 around address cycles.
  for (TDeviceIdTable& set : device_.sets) set.cmd_flags |= 0x110;
  config_.host.report_policy = sim::ReportPolicy::kStop;
  ScriptPages();
  abort_page_ = 2;
  Build();
  Start();
  image_ = MakeImage(kBlock + 1, 8);
  if (GetParam() == Op::kVerify) {
    abort_page_.reset();
    ASSERT_EQ(Program(Window(kBlock, 1)).result, ALG_OK);
    abort_page_ = 2;
  }

  const Outcome out = GetParam() == Op::kProgram ? Program(Window(kBlock, 1)) : Verify(Window(kBlock, 1));
  ASSERT_TRUE(out.abort);
  EXPECT_EQ(out.abort->message, "page refused");
  EXPECT_EQ(SocketsOff(), 0u);
  EXPECT_EQ(IrqMaskDepth(), 0u);

  // Nothing is left to answer the host's reports for it: a failure ends the next Program.
  abort_page_.reset();
  sim::nand::Fault fail;
  fail.kind = sim::nand::FaultKind::kProgramFail;
  fail.block = kBlock;
  fail.page = 3;
  Inject(0, fail);
  EXPECT_EQ(Program(Window(kBlock, 1)).result, ALG_PROGRAM_FAIL);
}

INSTANTIATE_TEST_SUITE_P(Operations, SchemeAbortTest, testing::Values(Op::kProgram, Op::kVerify),
                         [](const testing::TestParamInfo<Op>& info) {
                           return std::string(info.param == Op::kProgram ? "Program" : "Verify");
                         });

}  // namespace
}  // namespace engine_test
