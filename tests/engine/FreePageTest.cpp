// Pages the image leaves all 0xFF: skipped with "Skip Free Pages", or only the run at a
// block's end with "Skip Last Free Space"; each block analysed once per job, whatever
// the order of the windows, and only within the image blocks.
#include <set>

#include "ImageOpFixture.h"

namespace engine_test {
namespace {

using Window_ = std::pair<uint32_t, uint32_t>;  // first, count

class FreePageTest : public ImageOpTest {
 protected:
  // The pages of blocks that DUT0's chip was sent a PROGRAM for.
  std::set<uint32_t> Programmed() {
    const std::vector<uint32_t> rows = CommandRows(0, 0x80);
    return std::set<uint32_t>(rows.begin(), rows.end());
  }
  static std::set<uint32_t> AllPagesBut(const std::vector<uint32_t>& blocks, const std::set<uint32_t>& skipped) {
    std::set<uint32_t> out;
    for (uint32_t b : blocks)
      for (uint32_t p = 0; p < kPages; ++p)
        if (!skipped.count(b << 12 | p)) out.insert(b << 12 | p);
    return out;
  }
};

// Pages from .. to of a block, as block << 12 | page.
std::set<uint32_t> Pages(uint32_t block, uint32_t from, uint32_t to) {
  std::set<uint32_t> out;
  for (uint32_t p = from; p <= to; ++p) out.insert(block << 12 | p);
  return out;
}

std::set<uint32_t> Join(std::set<uint32_t> a, const std::set<uint32_t>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The image's free pages in blocks 1 and 2 (MakeImage).
const std::set<uint32_t> kFreeIn1And2 = Join(Pages(1, 5, 5), Join(Pages(2, 5, 5), Pages(2, 60, 63)));

struct FreeCase {
  const char* name;
  bool skip_free, skip_last;
  std::vector<Window_> windows;
  std::optional<uint32_t> img_blocks;  // fewer image blocks than the scheme walks
  std::set<uint32_t> skipped;          // block << 12 | page
};

class FreePageSkipTest : public FreePageTest, public testing::WithParamInterface<FreeCase> {};

TEST_P(FreePageSkipTest, SkipsOnlyWhatTheImageLeavesFree) {
  const FreeCase& c = GetParam();
  if (c.skip_free) Set("Skip Free Pages", 1);
  if (c.skip_last) Set("Skip Last Free Space", 1);
  if (c.img_blocks) {
    device_.params.img_blocks = *c.img_blocks;
    GangPagesFromImage([](uint32_t, uint32_t) { return true; });
    Script().blocks_prog = [] { return 4u; };
  }
  Build();
  Start(true);
  image_ = MakeImage(4, 12);

  std::vector<uint32_t> blocks;
  for (const auto& [first, count] : c.windows) {
    EXPECT_EQ(Program(Window(first, count)).result, ALG_OK);
    for (uint32_t b = first; b < first + count; ++b) blocks.push_back(b);
  }
  EXPECT_EQ(Programmed(), AllPagesBut(blocks, c.skipped));
  for (const auto& [first, count] : c.windows) EXPECT_EQ(Verify(Window(first, count)).result, ALG_OK);
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
}

// The image: page 5 of every block and pages 60-63 of block 2 all 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Settings, FreePageSkipTest,
    testing::Values(
        FreeCase{"SkipFreePages", true, false, {{1, 2}}, std::nullopt, kFreeIn1And2},
        FreeCase{"SkipLastFreeSpace", false, true, {{1, 2}}, std::nullopt, Pages(2, 60, 63)},
        FreeCase{"BothSettings", true, true, {{1, 2}}, std::nullopt, kFreeIn1And2},
        FreeCase{"DescendingWindows", true, false, {{2, 1}, {1, 1}}, std::nullopt,
                 kFreeIn1And2},
        FreeCase{"DescendingLastFreeSpace", false, true, {{3, 1}, {2, 1}}, std::nullopt, Pages(2, 60, 63)},
        FreeCase{"BeyondTheImageBlocks", true, false, {{1, 3}}, 2u, Pages(1, 5, 5)}),
    [](const testing::TestParamInfo<FreeCase>& info) { return info.param.name; });

TEST_F(FreePageTest, SetModePagesAreNeverFree) {
  Set("Skip Free Pages", 1);
  UseTestScheme();
  Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo&) {
    mode = BadBlockMgr::DATA_MODE_SET;
    for (int d = 0; d < 4; ++d) data[d] = image_.data() + size_t{block} * layout_.BlockBytes() + page * layout_.PageBytes();
  };
  // A page in set mode costs a dozen accesses a word: a few words show it.
  Script().words_prog = [](uint32_t, uint32_t) { return 16u; };
  Build();
  Start(true);
  image_ = MakeImage(2, 3);

  EXPECT_EQ(Program(Window(1, 1)).result, ALG_OK);
  EXPECT_EQ(Programmed(), AllPagesBut({1}, {}));
}

TEST_F(FreePageTest, NextJobAnalysesItsOwnImage) {
  Set("Skip Free Pages", 1);
  Build();
  Start(true);
  image_ = MakeImage(3, 1);
  ASSERT_EQ(Program(Window(1, 2)).result, ALG_OK);
  ASSERT_EQ(Programmed(), AllPagesBut({1, 2}, kFreeIn1And2));

  // The next job's image carries data where the last one was free: all of it is written.
  std::vector<uint8_t> next = MakeImage(3, 2);
  for (uint32_t b = 1; b <= 2; ++b)
    for (uint32_t p = 0; p < kPages; ++p)
      if (p == 5 || (b == 2 && p >= 60))
        std::fill_n(next.begin() + static_cast<std::ptrdiff_t>(b * layout_.BlockBytes() + p * layout_.PageBytes()), 16,
                    0x00);
  Initialize();
  ClearChipLogs();
  EXPECT_EQ(Program(WindowOver(next, 1, 2)).result, ALG_OK);
  EXPECT_EQ(Programmed(), AllPagesBut({1, 2}, {}));
}

}  // namespace
}  // namespace engine_test
