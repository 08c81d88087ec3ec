// The XOR remapping scheme: partitions and skipping in the translated numbering, maps
// in physical blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/BBMgr_KX510_Broadcom.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

BBMgr_KX510_Broadcom& Xor(QmpScheme& s) { return *static_cast<BBMgr_KX510_Broadcom*>(s.Scheme()); }

Geometry Blocks(uint32_t dev_blocks) {
  Geometry g = ThisDevice();  // 128 KiB of main area per block
  g.dev_blocks = g.img_blocks = dev_blocks;
  return g;
}

// The numbering by the device's size: 128 MiB, 256 MiB and 512 MiB of main area, where
// the translated number is the physical one XOR 992, 2016 and 4064.
struct SizeCase {
  uint32_t dev_blocks;
  uint32_t offset;
  uint32_t flip;
};

class XorSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(XorSizeTest, TranslatesByTheDevicesSize) {
  const SizeCase& c = GetParam();
  QmpScheme s(86, Blocks(c.dev_blocks), QmpSettings({{0, 63, 40}, {64, c.dev_blocks - 1, 100}}));
  sim::trace::Clear();
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(Xor(s).m_dwStartOffset, c.offset);
  char line[80];
  std::snprintf(line, sizeof line, "m_dev_blocks = %u, m_dwStartOffset = 0x%4X", c.dev_blocks, c.offset);
  EXPECT_NE(std::find(sim::trace::Lines().begin(), sim::trace::Lines().end(), line), sim::trace::Lines().end());
  ASSERT_FALSE(s.PowerUp({}).failed);
  for (uint32_t t : {0u, 1u, 31u, 32u, 63u, 64u, 100u}) EXPECT_EQ(s.Translate(t)[0], t ^ c.flip) << "translated " << t;
  EXPECT_FALSE(s.Scheme()->HasSpecialBBmark());
  EXPECT_EQ(s.Scheme()->GetSpecialBBmark(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Xor, XorSizeTest,
                         testing::Values(SizeCase{1024, 0x18000000, 992}, SizeCase{2048, 0x10000000, 2016},
                                         SizeCase{4096, 0, 4064}),
                         [](const auto& info) { return std::to_string(info.param.dev_blocks) + "_blocks"; });

TEST(XorMapTest, SkipsTranslatedBadBlocks) {
  QmpScheme s(86, ThisDevice(), QmpSettings({{0, 31, 20}, {32, 63, 20}}));
  ASSERT_FALSE(s.Initialize().failed);
  // 993 is translated 1, 5 is translated 997 (outside every partition).
  ASSERT_FALSE(s.PowerUp({{{993, 5}, {}, {}, {}}}).failed);
  const uint32_t* list = Xor(s).m_xlat_bad_list[0];
  EXPECT_EQ(std::vector<uint32_t>(list, list + 2), (std::vector<uint32_t>{1, 997}));
  for (const auto& [logical, phys] :
       std::vector<std::pair<uint32_t, uint32_t>>{{0, 992}, {1, 994}, {2, 995}, {19, 1012}})
    EXPECT_EQ(s.Translate(logical)[0], phys) << "logical " << logical;
  EXPECT_EQ(s.Translate(1)[1], 993u);
  EXPECT_EQ(Xor(s).m_parts.m_part_bad_cnt[0][0], 1u);
  EXPECT_EQ(Xor(s).m_parts.m_part_bad_cnt[0][1], 0u);
}

TEST(XorMapTest, NoMapWhenTheHostStops) {
  QmpScheme s(86, ThisDevice(), QmpSettings({{0, 31, 20}}),
              [](sim::HostConfig& c) { c.report_policy = sim::ReportPolicy::kStop; });
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {0, 993}, {}, {}}}).failed);
  EXPECT_TRUE(s.Refused());
  EXPECT_EQ(s.Translate(0)[0], kNone);
  EXPECT_EQ(s.Translate(0)[1], kNone);
}

// A device whose translated numbers are not its own blocks (64 MiB: they land on 512 ..
// 1023) takes no partition; nothing is withdrawn.
TEST(XorRefusalTest, RefusesPartitionsOffTheDevice) {
  QmpScheme s(86, Blocks(512), QmpSettings({{0, 31, 20}}));
  ExpectInitializeRefused(s, ERR_RUNTIME, "Invalid partition setting: QMP Partition 1 Start", true);
}

TEST(XorRefusalTest, RefusedListIsNoMemory) {
  // The four maps take the first four allocations; the first list is the fifth.
  QmpScheme s(86, ThisDevice(), QmpSettings({{0, 31, 20}}), [](sim::HostConfig& c) { c.mem_fail_call = 5; });
  ExpectInitializeRefused(s, ERR_RUNTIME, "No Enough Memory!", false);
}

}  // namespace
}  // namespace bbm_test
