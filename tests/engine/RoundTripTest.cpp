// A job's operations end to end: Erase, BlankCheck, Program, a plain Verify and a Read of
// every socket give back the image, laid out around each chip's own bad blocks.
#include <map>

#include "ImageOpFixture.h"

namespace engine_test {
namespace {

using Ops = std::vector<std::string>;

struct RoundTripCase {
  const char* name;
  bool x8;
  bool test_scheme;  // the scheme's calls are checked against the engine's calling order
  uint32_t blocks;   // the window: logical blocks 0 .. blocks - 1
  std::map<uint32_t, std::vector<uint32_t>> bad;  // DUT -> factory bad blocks
};

class RoundTripTest : public ImageOpTest, public testing::WithParamInterface<RoundTripCase> {};


// Per block of a window, the scheme calls that Program, Verify and Read make in order.
Ops Repeat(uint32_t blocks, const Ops& head, const Ops& perPage, uint32_t pages) {
  Ops out;
  for (uint32_t b = 0; b < blocks; ++b) {
    out.insert(out.end(), head.begin(), head.end());
    for (uint32_t p = 0; p < pages; ++p) out.insert(out.end(), perPage.begin(), perPage.end());
  }
  return out;
}

TEST_P(RoundTripTest, ImageComesBackFromEverySocket) {
  const RoundTripCase& c = GetParam();
  if (c.x8) UseX8Device();
  if (c.test_scheme) UseTestScheme();
  for (const auto& [dut, blocks] : c.bad)
    for (uint32_t b : blocks) SocketConfig(dut).factory_marks.push_back(MarkAt(b));
  Build();
  Start();
  const uint32_t kWindowBlocks = c.blocks;
  const uint32_t kDumpBlocks = c.blocks + 4;
  image_ = MakeImage(kWindowBlocks, 7);
  // The job erases and blank-checks the chips first; the bad blocks keep their marks.
  int erased = -1, blank = -1;
  EXPECT_FALSE(Run([&] { erased = engine_->Erase(); }));
  EXPECT_FALSE(Run([&] { blank = engine_->BlankCheck(); }));
  EXPECT_EQ(erased, ALG_OK);
  EXPECT_EQ(blank, ALG_OK);

  ClearSchemeLog();
  EXPECT_EQ(Program(Window(0, kWindowBlocks)).result, ALG_OK);
  const Ops programOps = SchemeOps({"BlockNumTranslate", "QueryExpOnChipECCState", "NumWordsProgPerPageGet",
                                    "PageDataGet"});
  ClearSchemeLog();
  EXPECT_EQ(Verify(Window(0, kWindowBlocks)).result, ALG_OK);
  const Ops verifyOps =
      SchemeOps({"BlockNumTranslate", "QueryExpOnChipECCState", "ErrorBitsAllowedPerSector",
                 "TotallyErrorBitsAllowedInBlock", "NumWordsProgPerPageGet", "PageDataGet"});
  ClearSchemeLog();
  for (uint32_t dut = 0; dut < 4; ++dut) {
    std::vector<uint8_t> back(image_.size(), 0x00);
    EXPECT_EQ(Read(dut, back, 0, kWindowBlocks).result, ALG_OK) << "DUT " << dut;
    EXPECT_TRUE(back == image_) << "Read of DUT " << dut;
  }
  const Ops readOps = SchemeOps({"BlockNumTranslate", "NumWordsReadPerPageGet", "PageDataGetRead", "NewImageDataNotify"});
  EXPECT_FALSE(Run([&] { engine_->PowerDown(); }));
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());

  for (uint32_t dut = 0; dut < 4; ++dut) {
    // Logical blocks go to the good blocks in order; bad blocks keep their marks only.
    std::vector<uint8_t> expected = Erased(kDumpBlocks);
    const std::vector<uint32_t> bad = c.bad.count(dut) ? c.bad.at(dut) : std::vector<uint32_t>{};
    uint32_t logical = 0;
    for (uint32_t phys = 0; phys < kDumpBlocks; ++phys) {
      const size_t at = size_t{phys} * layout_.BlockBytes();
      if (std::find(bad.begin(), bad.end(), phys) != bad.end()) {
        for (uint32_t i = 0; i < layout_.bus_bytes; ++i) expected[at + layout_.main_words * layout_.bus_bytes + i] = 0;
      } else if (logical < kWindowBlocks) {
        const std::vector<uint8_t> block = Blocks(image_, logical++);
        std::copy(block.begin(), block.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    EXPECT_TRUE(Dump(dut, kDumpBlocks) == expected) << "content of DUT " << dut;
  }

  if (c.test_scheme) {
    const uint32_t pages = layout_.pages;
    EXPECT_EQ(programOps, Repeat(kWindowBlocks, {"BlockNumTranslate", "QueryExpOnChipECCState"},
                                 {"NumWordsProgPerPageGet", "PageDataGet"}, pages));
    EXPECT_EQ(verifyOps, Repeat(kWindowBlocks,
                                {"BlockNumTranslate", "QueryExpOnChipECCState", "ErrorBitsAllowedPerSector",
                                 "TotallyErrorBitsAllowedInBlock", "QueryExpOnChipECCState"},
                                {"NumWordsProgPerPageGet", "PageDataGet"}, pages));
    Ops perSocket = Repeat(kWindowBlocks, {"BlockNumTranslate"}, {"NumWordsReadPerPageGet", "PageDataGetRead"}, pages);
    perSocket.push_back("NewImageDataNotify");
    Ops read;
    for (int dut = 0; dut < 4; ++dut) read.insert(read.end(), perSocket.begin(), perSocket.end());
    EXPECT_EQ(readOps, read);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RoundTripTest,
                         testing::Values(RoundTripCase{"ThisDevice", false, false, 6, {{0, {3}}, {2, {3, 5, 6}}}},
                                         RoundTripCase{"SmallX8Device", true, false, 3, {{2, {1}}}},
                                         RoundTripCase{"CallingOrder", false, true, 2, {}}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace engine_test
