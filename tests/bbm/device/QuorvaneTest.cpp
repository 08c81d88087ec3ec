// Schemes 53 and 72, the bad-block list layouts: the list page of each mode, the image one
// block higher with the list block on the first good block, the offset setting, and the
// block counts of the two styles.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

class QuorvaneTest : public testing::Test {
 protected:
  void Start(uint32_t id, std::map<std::string, uint32_t> settings, std::array<std::vector<uint32_t>, 4> bad,
             uint32_t img_blocks = 1024) {
    BenchSetup setup = DeviceSetup(id, Page528(8, 1024, 1, 20), std::move(bad), std::move(settings));
    setup.geometry.img_blocks = img_blocks;
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  std::optional<SchemeBench> bench;
};

TEST_F(QuorvaneTest, ListPageOfEachMode) {
  const std::vector<uint8_t> mode4{0x4E, 0x41, 0x4E, 0x44, 0x31, 0x32, 0x38, 0x4D, 0x4D, 0x4F, 0x44, 0x45,
                                   0x34, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x07, 0x00, 0x2C, 0x01, 0xFF};
  const std::vector<uint8_t> mode5{0x4E, 0x41, 0x4E, 0x44, 0x30, 0x30, 0x32, 0x47, 0x4D, 0x4F, 0x44, 0x45, 0x35,
                                   0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x2C, 0x01, 0xFF};
  for (const auto& [id, expected] : {std::pair{53u, mode4}, std::pair{72u, mode5}}) {
    SCOPED_TRACE(id);
    Start(id, {}, {{{7, 300}, {}, {}, {}}});
    const uint32_t last = bench->Scheme()->NumBlocksProgGet() - 1;
    EXPECT_EQ(last, 1003u);
    const PageAnswer answer = PageGet(*bench, last, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const std::vector<uint8_t> page = Bytes(answer.For(0), 0, 528);
    EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + expected.size()), expected);
    EXPECT_EQ(std::vector<uint8_t>(page.begin() + expected.size(), page.end()),
              std::vector<uint8_t>(528 - expected.size(), 0xFF));
    EXPECT_EQ(Translate(*bench, last)[0], 0u);
    EXPECT_EQ(Translate(*bench, 0)[0], 1u);
    EXPECT_EQ(Translate(*bench, 5)[0], 6u);
    EXPECT_EQ(Translate(*bench, 6)[0], 8u);
    EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), 1003u);
  }
}

TEST_F(QuorvaneTest, OffsetLeavesOutTheListBlock) {
  Start(53, {{"device blocks offset", 5}}, {{{3}, {}, {}, {}}});
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 998u);
  EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), 998u);
  EXPECT_EQ(Translate(*bench, 0)[0], 7u);  // logical 6, past the bad block 3
  EXPECT_EQ(Translate(*bench, 0)[1], 6u);
  EXPECT_EQ(PageGet(*bench, 997, 0).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST_F(QuorvaneTest, Mode5SmallImageGivesItsLastBlockToTheList) {
  Start(72, {}, {}, 100);
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 100u);
  EXPECT_EQ(PageGet(*bench, 99, 0).mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_TRUE(bench->Host().Selected(0, 99));
  Start(53, {}, {}, 100);
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 101u);
}

TEST_F(QuorvaneTest, OutsideTheBlocksIsAnAddressError) {
  Start(53, {}, {});
  std::vector<uint8_t> image = bench->Image();
  ImagePageInfo window = ImageWindow(image);
  for (auto [block, page] : {std::pair{1004u, 0u}, std::pair{3u, 1u}}) {
    const auto outcome = bench->Host().RunOperation(sim::kHostOpNone, [&] {
      BadBlockMgr::DATA_MODE_E mode;
      uint8_t* data[4];
      bench->Scheme()->PageDataGet(block, page, mode, data, window);
    });
    ASSERT_TRUE(outcome.failed) << block << " " << page;
    EXPECT_EQ(outcome.abort->code, ERR_ADDRESS);
  }
}

}  // namespace
}  // namespace bbm_test
