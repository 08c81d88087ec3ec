// Scheme 51, "Carrowell2": the management page's slots and codes, the translation of the
// fixed regions, the dynamic area and the groups, and the per-DUT address tables.
#include <gtest/gtest.h>

#include <cstring>

#include "Carrowell2Rows.h"
#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_Carrowell2.h"

namespace bbm_test {
namespace {

constexpr uint32_t kMB = 1024;  // main bytes of one block: the unit of an address
constexpr uint32_t kBlock = 1056;
constexpr uint32_t kE0 = 2048 - 1524;

TEST(Carrowell2Code, LineAndColumnParities) {
  const std::vector<uint8_t> ff(128, 0xFF);
  EXPECT_EQ(Carrowell2Layout::tools_calculate_ecc(ff.data(), 128), 0u);
  const uint8_t word[4] = {0, 0, 0, 1};
  EXPECT_EQ(Carrowell2Layout::tools_calculate_ecc(word, 4), 0x0015000Au);
  // Past four bytes the higher index bits count too: byte 100 = 0b1100100.
  std::vector<uint8_t> one(128, 0);
  one[100] = 0x80;
  EXPECT_EQ(Carrowell2Layout::tools_calculate_ecc(one.data(), 128), 0x002A0000u | 0x2965u);
}

class Carrowell2Test : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, std::optional<std::vector<uint8_t>> image = std::nullopt) {
    BenchSetup setup = DeviceSetup(51, Carrowell2Geometry(), std::move(bad));
    setup.image = std::move(image);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  uint32_t Slot(uint32_t dut, uint32_t slot) {
    const std::vector<uint8_t> page = ManagementPage(*bench, dut);
    const uint32_t at = slot < 100 ? 10 + 4 * slot : slot < 200 ? 128 + 4 * (slot - 100) : 256 + 4 * (slot - 200);
    const uint32_t v = Be32(page.data(), at);
    EXPECT_EQ(v % kMB, 0u) << "slot " << slot;
    return v / kMB;
  }
  std::optional<SchemeBench> bench;
};

TEST_F(Carrowell2Test, ChipWithoutBadBlocks) {
  Start({});
  const std::vector<uint8_t> page = ManagementPage(*bench, 2);
  ExpectManagementCodes(page);
  EXPECT_EQ(Slot(2, 0), 1u);
  EXPECT_EQ(Slot(2, 1), 65u);
  for (uint32_t k = 0; k < 7; ++k) {
    EXPECT_EQ(Slot(2, 2 + 2 * k), 65 + 2 * k) << k;
    EXPECT_EQ(Slot(2, 3 + 2 * k), 67 + 2 * k) << k;
  }
  EXPECT_EQ(Slot(2, 16), 79u);
  EXPECT_EQ(Slot(2, 17), 82u);
  EXPECT_EQ(Slot(2, 18), 82u);
  EXPECT_EQ(Slot(2, 19), 193u);
  EXPECT_EQ(Slot(2, 20), 193u);
  EXPECT_EQ(Slot(2, 22), 449u);
  EXPECT_EQ(Slot(2, 23), 513u);
  EXPECT_EQ(Slot(2, 24), 2048u - 330);
  EXPECT_EQ(Slot(2, 25), 2048u);
  for (uint32_t g = 0; g < 3; ++g) {
    const uint32_t e = kE0 + 398 * g;
    const uint32_t expected[6] = {e, e + 2, e + 68, e + 68, e + 69, e + 398};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Slot(2, 100 + 6 * g + i), expected[i]) << g << " " << i;
  }
  EXPECT_EQ(Be32(page.data(), 256), 0xFFFFFFFFu);
  for (uint32_t b : {82u, 150u, 192u})
    EXPECT_EQ(Translate(*bench, b), (std::array<uint32_t, 4>{192, 192, 192, 192})) << b;
  EXPECT_EQ(Translate(*bench, 81)[0], 81u);
  EXPECT_EQ(Translate(*bench, kE0 + 5)[0], kE0 + 5);
}

TEST_F(Carrowell2Test, BadBlocksMoveTheDynamicAreaAndFoldIntoCaps) {
  Start({{{}, {66}, {3, 40}, {kE0 + 1}}});
  // DUT 1: the first pair moves past 66, the others follow by two.
  EXPECT_EQ(Translate(*bench, 65)[1], 67u);
  EXPECT_EQ(Translate(*bench, 66)[1], 68u);
  EXPECT_EQ(Translate(*bench, 78)[1], 80u);
  EXPECT_EQ(Translate(*bench, 79)[1], 81u);
  EXPECT_EQ(Slot(1, 2), 67u);
  EXPECT_EQ(Slot(1, 200), 66u);
  // DUT 2: two bad blocks below 62 fold 62, 63 and 64 onto 64.
  for (uint32_t b : {62u, 63u, 64u}) EXPECT_EQ(Translate(*bench, b)[2], 64u) << b;
  EXPECT_EQ(Translate(*bench, 61)[2], 63u);
  EXPECT_EQ(Slot(2, 0), 1u);
  // DUT 3: the group's first pair moves past its bad block.
  EXPECT_EQ(Slot(3, 100), kE0 + 2);
  EXPECT_EQ(Slot(3, 101), kE0 + 4);
  EXPECT_EQ(Translate(*bench, kE0)[3], kE0 + 2);
  EXPECT_EQ(Translate(*bench, kE0 + 3)[3], kE0 + 5);
  EXPECT_EQ(Translate(*bench, kE0 + 4)[3], kE0 + 6);
  ExpectManagementCodes(ManagementPage(*bench, 3));
}

void PutWord(std::vector<uint8_t>& image, uint32_t block, uint32_t offset, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) image[std::size_t{block} * kBlock + offset + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

TEST_F(Carrowell2Test, AddressTablesMoveToEachChipsBlocks) {
  std::vector<uint8_t> image(std::size_t{2048} * kBlock, 0xFF);
  PutWord(image, kE0, 0, 600 * kMB + 12);       // into the group's plain part, skipped from 592
  PutWord(image, kE0, 8, 300 * kMB);            // into 193..448
  PutWord(image, kE0 + 2, 0, 0x11223344);       // the image's code beside the first
  PutWord(image, 79, 4, 50 * kMB + 7);          // the run table: into block T + 2
  Start({{{}, {}, {595}, {}}}, image);
  for (uint32_t d = 0; d < 4; ++d) {
    const uint8_t* table = PageGet(*bench, kE0, 0).For(d);
    const uint8_t* codes = PageGet(*bench, kE0 + 2, 0).For(d);
    ASSERT_TRUE(table && codes);
    const uint32_t moved = (d == 2 ? 601 : 600) * kMB + 12;
    EXPECT_EQ(Be32(table, 0), moved) << d;
    uint8_t word[4];
    for (uint32_t i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(moved >> (24 - 8 * i));
    EXPECT_EQ(Be32(codes, 0), d == 2 ? Carrowell2Layout::tools_calculate_ecc(word, 4) : 0x11223344u) << d;
    EXPECT_EQ(Be32(table, 8), 300 * kMB) << d;
    EXPECT_EQ(Be32(PageGet(*bench, 79, 0).For(d), 4), 81 * kMB + 7) << d;
    EXPECT_EQ(Be32(PageGet(*bench, 79, 0).For(d), 0), 0xFFFFFFFFu) << d;
  }
}

TEST_F(Carrowell2Test, RefusesDevicesTheLayoutDoesNotFit) {
  const InitAttempt attempt = InitializeOnce(51, Page528(8), {});
  EXPECT_EQ(attempt.step, "Initialize");
  ASSERT_TRUE(attempt.abort);
  EXPECT_EQ(attempt.abort->code, ERR_CONFIG);
  EXPECT_EQ(attempt.abort->message, "Device too small for the Carrowell2 layout");
}

}  // namespace
}  // namespace bbm_test
