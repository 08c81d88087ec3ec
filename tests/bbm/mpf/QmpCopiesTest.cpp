// The copies of the QMP scheme that hand out page data their own way: valid page counts
// from partition 5 on, and erased pages left unprogrammed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpRows.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"

namespace bbm_test {
namespace {

// 64 blocks of 64 pages of 256 + 8 words.
Geometry LongBlocks() {
  Geometry g;
  g.pages_per_block = 64;
  g.main_words = 256;
  g.spare_words = 8;
  return g;
}

// A page's data as the scheme hands it out, with the mode, in the given host operation.
struct PageAnswer {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  std::array<uint8_t*, 4> data{};
};

PageAnswer PageOf(QmpScheme& s, std::vector<uint8_t>& image, uint32_t block, uint32_t page,
                  uint32_t op = sim::kHostOpProgram) {
  PageAnswer answer;
  ImagePageInfo window = ImageWindow(image);
  const sim::OperationOutcome o =
      s.Host().RunOperation(op, [&] { s.Scheme()->PageDataGet(block, page, answer.mode, answer.data.data(), window); });
  EXPECT_FALSE(o.failed) << AbortText(o);
  return answer;
}

// ---- valid page counts ----------------------------------------------------------------

std::vector<Partition> Partitions(uint32_t count) {
  std::vector<Partition> parts;
  for (uint32_t n = 0; n < count; ++n) parts.push_back({4 * n, 4 * n + 3, 2});
  return parts;
}

TEST(KelstarV2Test, LeavesOutPagesPastTheValidCount) {
  // Partition 5: three data blocks 16 .. 18; 130 valid pages leave pages 0 .. 2 of 18.
  std::vector<Partition> parts = Partitions(4);
  parts.push_back({16, 23, 3});
  std::map<std::string, uint32_t> settings = QmpSettings(parts);
  settings["QMP Partition 5 validpagecnt"] = 130;
  const Geometry g = LongBlocks();
  QmpScheme s(221, g, settings);
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({}).failed);
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * 20, 0x5A);
  for (uint32_t page = 0; page < 64; ++page) {
    const PageAnswer last = PageOf(s, image, 18, page);
    EXPECT_EQ(last.mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(last.data[0] != nullptr, page <= 2) << "page " << page;
    EXPECT_NE(PageOf(s, image, 17, page).data[0], nullptr) << "page " << page;
  }
  // A Read still gets every page.
  uint8_t* read = nullptr;
  ImagePageInfo window = ImageWindow(image);
  s.Host().RunOperation(sim::kHostOpNone, [&] { s.Scheme()->PageDataGetRead(18, 10, read, window); });
  EXPECT_NE(read, nullptr);
}

TEST(KelstarV2Test, CountsOnlyFromPartition5) {
  {
    QmpScheme four(221, LongBlocks(), QmpSettings(Partitions(4)));
    ASSERT_FALSE(four.Initialize().failed);
    for (const std::string& name : four.Recorder().SettingsAsked())
      EXPECT_EQ(name.find("validpagecnt"), std::string::npos) << name;
  }

  QmpScheme six(221, LongBlocks(), QmpSettings(Partitions(6)),
                [](sim::HostConfig& c) { c.values["QMP Partition 5 validpagecnt"] = 100; });
  ExpectInitializeRefused(six, ERR_RUNTIME, "Missing parameter: QMP Partition 6 validpagecnt", true);
}

// ---- erased pages -------------------------------------------------------------------

struct ErasedCase {
  std::string name;
  uint32_t op;
  bool erase_main;
  bool erase_spare;
  bool skipped;
};

class SkipMpfMlcTest : public testing::TestWithParam<ErasedCase> {};

TEST_P(SkipMpfMlcTest, LeavesOutErasedPagesWhenProgramming) {
  const ErasedCase& c = GetParam();
  const Geometry g = QmpGeometry();
  QmpScheme s(153, g, QmpSettings({{0, 9, 8}}));
  ASSERT_FALSE(s.Initialize().failed);
  // Logical 7 has no block on DUT 1: the page is judged on the other DUTs' data.
  ASSERT_FALSE(s.PowerUp({{{}, {2, 3, 4}, {}, {}}}).failed);
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * 8, 0x00);
  uint8_t* page = image.data() + (7 * g.pages_per_block + 1) * g.PageBytes();
  const uint32_t main_bytes = g.main_words * 2;
  if (c.erase_main) std::memset(page, 0xFF, main_bytes);
  if (c.erase_spare) std::memset(page + main_bytes, 0xFF, g.PageBytes() - main_bytes);
  sim::trace::Clear();
  const PageAnswer answer = PageOf(s, image, 7, 1, c.op);
  EXPECT_EQ(answer.data[1], nullptr);
  for (uint32_t d : {0u, 2u, 3u}) EXPECT_EQ(answer.data[d], c.skipped ? nullptr : page) << "DUT" << d;
  const std::vector<std::string> skip_trace{"Page Skip on Blk = 7, Page = 1"};
  EXPECT_EQ(sim::trace::Lines() == skip_trace, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(Copies, SkipMpfMlcTest,
                         testing::Values(ErasedCase{"erased_when_programming", sim::kHostOpProgram, true, true, true},
                                         ErasedCase{"erased_when_verifying", sim::kHostOpVerifyAfterProgram, true, true,
                                                    false},
                                         ErasedCase{"spare_not_erased", sim::kHostOpProgram, true, false, false},
                                         ErasedCase{"main_not_erased", sim::kHostOpProgram, false, true, false}),
                         [](const auto& info) { return info.param.name; });

TEST(SkipMpfMlcTest, RefusedReferencePageIsNoMemory) {
  QmpScheme s(153, QmpGeometry(), QmpSettings({{0, 9, 8}}));
  sim::heap::RefuseNth(1);
  ExpectInitializeRefused(s, ERR_RUNTIME, "No Enough Memory!", true);
  sim::heap::RefuseNth(0);
}

}  // namespace
}  // namespace bbm_test
