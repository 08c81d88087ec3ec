// Scheme 267, "Skip Quell": the 8-bit-correcting BCH code, the partition header per chip,
// the gaps left out between partitions, and the contiguity check.
#include <gtest/gtest.h>

#include <string>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_Skip_Quell.h"

namespace bbm_test {
namespace {

// Appended piece by piece: the cross compiler warns of a literal plus a string here.
std::string Name(uint32_t n, const char* field) {
  std::string name = "QMP Partition ";
  name += std::to_string(n);
  name += field;
  return name;
}

std::vector<uint8_t> Parity(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> parity(13, 0xAA);
  EXPECT_EQ(BBMgr_Skip_Quell::bch_ecc(data.data(), 512, parity.data(), 13, 8), 0);
  return parity;
}

TEST(SkipQuellCode, KnownAnswers) {
  EXPECT_EQ(Parity(std::vector<uint8_t>(512, 0)), std::vector<uint8_t>(13, 0));
  EXPECT_EQ(Parity(std::vector<uint8_t>(512, 0xFF)),
            (std::vector<uint8_t>{0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A}));
  std::vector<uint8_t> one(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(Parity(one),
            (std::vector<uint8_t>{0x81, 0x49, 0x43, 0x8C, 0xE4, 0x9E, 0xC5, 0xD7, 0xD3, 0xD6, 0xCD, 0xFC, 0xD3}));
  uint8_t untouched[13] = {};
  EXPECT_EQ(BBMgr_Skip_Quell::bch_ecc(one.data(), 511, untouched, 13, 8), -1);
  EXPECT_EQ(untouched[0], 0);
}

// Nine partitions back to back, partition n in blocks 10(n - 1) .. 10n - 1 with 5 blocks of data.
std::map<std::string, uint32_t> NinePartitions() {
  std::map<std::string, uint32_t> settings;
  for (uint32_t n = 1; n <= 9; ++n) {
    settings[Name(n, " Start")] = 10 * (n - 1);
    settings[Name(n, " End")] = 10 * n - 1;
    settings["QMP Partition " + std::to_string(n) + " Length"] = 5;
  }
  return settings;
}

class SkipQuellTest : public testing::Test {
 protected:
  void Start(std::map<std::string, uint32_t> settings, std::array<std::vector<uint32_t>, 4> bad = {}) {
    BenchSetup setup;
    setup.scheme_id = 267;
    setup.geometry = Page2112(8, 128, 4, 6);
    setup.settings = std::move(settings);
    setup.bad = std::move(bad);
    bench.emplace(setup);
  }
  std::optional<SchemeBench> bench;
};

constexpr uint32_t kBlock = 4 * 2048;

TEST_F(SkipQuellTest, HeaderNamesEachChipsPartitions) {
  Start(NinePartitions(), {{{}, {3}, {}, {}}});
  ASSERT_TRUE(bench->Initialize());
  ASSERT_TRUE(bench->PowerUp());
  const PageAnswer answer = PageGet(*bench, 0, 0);
  ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  for (uint32_t d : {0u, 1u}) {
    const uint8_t* page = answer.For(d);
    EXPECT_EQ(Bytes(page, 0, 8), (std::vector<uint8_t>{0xAD, 0xF1, 0x05, 0xB0, 9, 0, 0, 0}));
    const uint32_t grown = d == 1 ? kBlock : 0;  // DUT 1's bad block 3 lies in partition 1
    EXPECT_EQ(Le32(page, 8), 0u);
    EXPECT_EQ(Le32(page, 12), 5 * kBlock);
    EXPECT_EQ(Le32(page, 16), 10 * kBlock + grown);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page + 20)), "boot1");
    EXPECT_EQ(Le32(page, 8 + 28), 10 * kBlock + grown);
    EXPECT_EQ(Le32(page, 8 + 28 * 8), 80 * kBlock + grown);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page + 20 + 28 * 8)), "QuellFS");
    EXPECT_EQ(Bytes(page, 260, 168), std::vector<uint8_t>(168, 0));
    EXPECT_EQ(Bytes(page, 428, 2048 - 428), std::vector<uint8_t>(2048 - 428, 0xFF));
    EXPECT_EQ(Bytes(page, 2048, 3), (std::vector<uint8_t>{0xFF, 0x85, 0x19}));
    for (uint32_t q = 0; q < 4; ++q)
      EXPECT_EQ(Bytes(page, 2048 + 16 * q + 3, 13), Parity(Bytes(page, 512 * q, 512))) << q;
  }
  // Blocks 5-9 of every partition and everything from block 90 up are left out.
  for (uint32_t b : {0u, 4u, 10u, 84u}) EXPECT_TRUE(bench->Host().Selected(1, b)) << b;
  for (uint32_t b : {5u, 9u, 45u, 89u, 90u, 127u}) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
}

TEST_F(SkipQuellTest, PartitionsThatAreNotBackToBackAreRefused) {
  std::map<std::string, uint32_t> settings = NinePartitions();
  settings["QMP Partition 3 Start"] = 21;
  Start(settings);
  EXPECT_FALSE(bench->Initialize());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_ADDRESS);
  EXPECT_FALSE(bench->LastAbort()->has_message);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Partition 2 start 21 not contiguous with Parition 1 end 19\n"), 1u);
}

TEST_F(SkipQuellTest, APartitionWithoutEndFailsItsHeader) {
  std::map<std::string, uint32_t> settings = NinePartitions();
  settings.erase("QMP Partition 9 End");
  Start(settings);
  ASSERT_TRUE(bench->Initialize());
  EXPECT_FALSE(bench->PowerUp());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_ADDRESS);
}

TEST_F(SkipQuellTest, OverlappingLengthLeavesNothingOut) {
  std::map<std::string, uint32_t> settings = NinePartitions();
  settings["QMP Partition 1 Length"] = 12;
  Start(settings);
  ASSERT_TRUE(bench->Initialize());
  for (uint32_t b = 0; b < 12; ++b) EXPECT_TRUE(bench->Host().Selected(1, b)) << b;
}

}  // namespace
}  // namespace bbm_test
