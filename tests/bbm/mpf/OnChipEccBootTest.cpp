// The QMP schemes that switch the chip's ECC by partition and that write a boot page.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpRows.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "schemes/mpf/BBMgr_Skip_ECC_BL.h"

namespace bbm_test {
namespace {

// ---- the chip's ECC by partition ------------------------------------------------------

TEST(MixedEccTest, OnFromPartition2) {
  struct Case {
    std::vector<Partition> partitions;
    std::vector<std::pair<int, int>> states;  // block, expected state
  };
  for (const Case& c : {Case{{{0, 7, 6}, {8, 63, 40}}, {{0, 0}, {7, 0}, {8, 15}, {63, 15}}},
                        Case{{{0, 63, 40}}, {{0, 0}, {8, 0}, {63, 0}}}}) {
    QmpScheme s(259, QmpGeometry(), QmpSettings(c.partitions));
    ASSERT_FALSE(s.Initialize().failed);
    for (const auto& [block, state] : c.states)
      EXPECT_EQ(s.Scheme()->QueryExpOnChipECCState(block), state) << "block " << block;
  }
}

// ---- the boot page ----------------------------------------------------------------------

TEST(BootChunkEccTest, KnownAnswers) {
  struct Case {
    uint32_t index;  // of the one byte that is not 0x00; none: all 0xFF
    uint8_t value;
    std::array<uint8_t, 3> code;
  };
  for (const Case& c : {Case{256, 0, {0xFF, 0xFF, 0xFF}}, Case{0, 0x01, {0xAA, 0xAA, 0xAB}},
                        Case{255, 0x80, {0x55, 0x55, 0x57}}, Case{3, 0x01, {0xA5, 0xAA, 0xAB}}}) {
    std::array<uint8_t, 256> chunk{};
    if (c.index < 256)
      chunk[c.index] = c.value;
    else
      chunk.fill(0xFF);
    std::array<uint8_t, 3> code{};
    SmartMediaChunkEcc(chunk.data(), code.data());
    EXPECT_EQ(code, c.code) << "byte " << c.index;
  }
}

Geometry BootGeometry(uint8_t bus_width) {
  Geometry g = QmpGeometry();
  g.bus_width = bus_width;
  g.main_words = 2048 * 8 / bus_width;
  g.spare_words = 64 * 8 / bus_width;
  return g;
}

struct BootCase {
  std::string name;
  uint8_t bus_width;
  std::array<std::vector<uint32_t>, 4> bad;
};

class BootPageTest : public testing::TestWithParam<BootCase> {};

TEST_P(BootPageTest, CarriesEachSocketsBlocksAndTheCodes) {
  const BootCase& c = GetParam();
  const Geometry g = BootGeometry(c.bus_width);
  QmpScheme s(261, g, QmpSettings({{0, 63, 40}}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp(c.bad).failed);
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * 2);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
  ImagePageInfo window = ImageWindow(image);
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  uint8_t* data[4] = {};
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(0, 0, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  for (uint32_t d = 0; d < 4; ++d) {
    SCOPED_TRACE("DUT" + std::to_string(d));
    ASSERT_NE(data[d], nullptr);
    ASSERT_NE(data[d], image.data());
    // Logical blocks 1 .. 32 on the DUT's good blocks, in order.
    const std::set<uint32_t> bad(c.bad[d].begin(), c.bad[d].end());
    std::vector<uint8_t> blocks;
    for (uint32_t b = 0; blocks.size() < 33; ++b)
      if (!bad.count(b)) blocks.push_back(static_cast<uint8_t>(b));
    const uint8_t* page = data[d];
    EXPECT_EQ(std::vector<uint8_t>(page, page + 8), std::vector<uint8_t>(image.begin(), image.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(page + 8, page + 40), std::vector<uint8_t>(blocks.begin() + 1, blocks.end()));
    EXPECT_EQ(std::vector<uint8_t>(page + 40, page + 2048),
              std::vector<uint8_t>(image.begin() + 40, image.begin() + 2048));
    for (uint32_t j = 0; j < 8; ++j) {
      std::array<uint8_t, 3> code{};
      SmartMediaChunkEcc(page + 256 * j, code.data());
      EXPECT_EQ(std::vector<uint8_t>(page + 2048 + 4 * j, page + 2048 + 4 * j + 3),
                std::vector<uint8_t>(code.begin(), code.end()))
          << "chunk " << j;
      EXPECT_EQ(page[2048 + 4 * j + 3], 0xFF);
    }
    EXPECT_EQ(std::vector<uint8_t>(page + 2080, page + 2112), std::vector<uint8_t>(32, 0xFF));
  }
  // Every other page is the image's, for all DUTs.
  for (const auto& [block, pg] : std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 0}}) {
    uint8_t* other[4] = {};
    ASSERT_FALSE(
        s.Host()
            .RunOperation(sim::kHostOpProgram, [&] { s.Scheme()->PageDataGet(block, pg, mode, other, window); })
            .failed);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
    EXPECT_EQ(other[0], image.data() + (block * g.pages_per_block + pg) * g.PageBytes());
  }
}

INSTANTIATE_TEST_SUITE_P(Boot, BootPageTest,
                         testing::Values(BootCase{"byte_bus_no_bad_block", 8, {}},
                                         BootCase{"byte_bus_block_2_bad_on_dut1", 8, {{{}, {2}, {}, {}}}},
                                         BootCase{"word_bus_runs", 16, {{{1, 2, 3}, {}, {30, 33}, {}}}}),
                         [](const auto& info) { return info.param.name; });

// The table follows the maps after every power-up, also one the host stopped, and keeps
// only the low 8 bits of each block.
TEST(BootPageTest, TableKeepsTheLowByteWhateverTheHostAnswers) {
  QmpScheme s(261, BootGeometry(8), QmpSettings({{0, 63, 40}}),
              [](sim::HostConfig& c) { c.report_policy = sim::ReportPolicy::kStop; });
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({}).failed);
  auto& scheme = *static_cast<BBMgr_Skip_ECC_BL*>(s.Scheme());
  EXPECT_EQ(scheme.m_boot_block_table[2][0], 1);
  EXPECT_EQ(scheme.m_boot_block_table[2][33], 0xFF);
  scheme.m_block_map[2][1] = 0x12C;
  ASSERT_FALSE(s.PowerUp({{{}, {0}, {}, {}}}).failed);
  ASSERT_TRUE(s.Refused());
  EXPECT_EQ(scheme.m_boot_block_table[2][0], 0x2C);
}

TEST(BootPageTest, RefusedBuffersAreNoMemory) {
  // Four maps and the mark table come first.
  for (uint32_t call : {6u, 9u, 13u}) {
    QmpScheme s(261, BootGeometry(8), QmpSettings({{0, 63, 40}}),
                [call](sim::HostConfig& c) { c.mem_fail_call = call; });
    SCOPED_TRACE("allocation " + std::to_string(call));
    ExpectInitializeRefused(s, ERR_RUNTIME, "No Enough Memory!", false);
  }
}

}  // namespace
}  // namespace bbm_test
