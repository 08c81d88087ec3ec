// "MTK_MTD_MP": partitions from byte settings, the packed image's data starts, the skip
// from block 0 across partitions, the selection and the address errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "schemes/mpf/BBMgr_MTK_MTD_MP.h"

namespace bbm_test {
namespace {

constexpr uint32_t kMiB = 1u << 20;

// This build's device: 2048 main bytes a page, 64 pages, 128 KiB blocks.
std::map<std::string, uint32_t> Mtd(const std::vector<std::pair<int, std::pair<uint32_t, uint32_t>>>& parts) {
  std::map<std::string, uint32_t> s;
  for (const auto& [n, p] : parts) {
    const std::string name = SettingName("Partition ", static_cast<uint32_t>(n));
    if (p.first != 0xFFFFFFFFu) s[name + " Physical Start"] = p.first;
    s[name + " Data Size"] = p.second;
  }
  return s;
}

TEST(MtkMtdTest, PackedDataFromEachPhysicalStart) {
  QmpScheme s(213, ThisDevice(), Mtd({{0, {0, kMiB}}, {1, {4 * kMiB, 2 * kMiB}}}));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(LogLines(s.Host(), {"Partition #"}),
            (std::vector<std::string>{"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#8\n",
                                      "Partition #1: PhyStartBlock#32, DataStartBlock#8, DataBlocks#16\n"}));
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "24..1023 | ");
  ASSERT_FALSE(s.PowerUp({{{}, {3}, {40}, {}}}).failed);
  // A bad block of partition 0 moves partition 1 too.
  EXPECT_EQ(s.Translate(8), (std::array<uint32_t, 4>{32, 33, 32, 32}));
  EXPECT_EQ(s.Translate(2), (std::array<uint32_t, 4>{2, 2, 2, 2}));
  EXPECT_EQ(s.Translate(3)[1], 4u);
  EXPECT_EQ(s.Translate(16)[2], 41u);
  ExpectAbort(s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(24); }), ERR_ADDRESS, "");
}

TEST(MtkMtdTest, PartitionWithoutAStartKeepsItsDataInTheImage) {
  QmpScheme s(213, ThisDevice(), Mtd({{0, {0, kMiB}}, {1, {0xFFFFFFFFu, kMiB / 2}}, {2, {2 * kMiB, kMiB}}}));
  ASSERT_FALSE(s.Initialize().failed);
  const auto& mtd = *static_cast<BBMgr_MTK_MTD_MP*>(s.Scheme());
  EXPECT_FALSE(mtd.IsPartitionUsed(1));
  EXPECT_EQ(mtd.m_data_start[2], 12u);
  // Image blocks 8-11 are partition 1's and go nowhere.
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "8..11 20..1023 | ");
  ASSERT_FALSE(s.PowerUp({{{}, {}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(12)[0], 16u);
  ExpectAbort(s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(9); }), ERR_ADDRESS, "");
}

TEST(MtkMtdTest, PastTheDeviceEndOnAnInactiveDutToo) {
  QmpScheme s(213, ThisDevice(), Mtd({{0, {1016u * 128 * 1024, kMiB}}}));
  s.Programmer().SetActiveDuts(0x0E);
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{1000}, {}, {}, {}}}).failed);
  EXPECT_EQ(s.Translate(6)[1], 1022u);
  ExpectAbort(s.Host().RunOperation(sim::kHostOpNone, [&] { s.Translate(7); }), ERR_ADDRESS, "");
}

}  // namespace
}  // namespace bbm_test
