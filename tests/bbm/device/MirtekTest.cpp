// Scheme 118, "Mirtek Bad Block Management": the three areas and their skip, the system
// data with its bad-block records, the system pages and their Reed-Solomon code.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_MirtekQ4_Skip.h"

namespace bbm_test {
namespace {

std::vector<uint8_t> Parity(std::vector<uint8_t> data) {
  std::vector<uint8_t> parity(8, 0xAA);
  BBMgr_MirtekQ4_Skip::ecc_gen_ecc(data.data(), parity.data());
  return parity;
}

TEST(MirtekCode, KnownAnswers) {
  EXPECT_EQ(Parity(std::vector<uint8_t>(520, 0xFF)),
            (std::vector<uint8_t>{0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB}));
  std::vector<uint8_t> tail(520, 0x00);
  std::fill(tail.begin() + 512, tail.end(), 0xFF);
  EXPECT_EQ(Parity(tail), (std::vector<uint8_t>{0x00, 0xBC, 0xBB, 0xE2, 0x7D, 0xCD, 0xD3, 0xB5}));
  EXPECT_EQ(Parity(std::vector<uint8_t>(520, 0x00)), std::vector<uint8_t>(8, 0x00));
}

constexpr const char* kB = "Mirtek_Skip: Boot and DMSS Size (in blocks)";
constexpr const char* kD1 = "Mirtek_Skip: Data 1 Size (in blocks)";
constexpr const char* kD2 = "Mirtek_Skip: Data 2 Size (in blocks)";

class MirtekTest : public SchemeTest {
 protected:
  // The scheme on a 2048-block device, powered up with DUT 0's bad blocks.
  BBMgr_MirtekQ4_Skip* Powered(std::vector<uint32_t> bad, std::map<std::string, uint32_t> settings = {
                                                              {kB, 10}, {kD1, 5}, {kD2, 3}}) {
    sim::HostConfig config = WithSettings(std::move(settings));
    config.sector_count = {2048, 2048};
    Start(config);
    auto* s = Ready<BBMgr_MirtekQ4_Skip>(Page2112(8, 2048, 8, 20));
    if (!s) return nullptr;
    last = Raised([&] {
      s->NewDevicesNotify();
      for (uint32_t b : bad) s->ReportBadBlock(1, b);
      s->BadBlocksReadNotify();
    });
    return s;
  }
  uint32_t Map(BBMgr_MirtekQ4_Skip* s, uint32_t logical, uint32_t dut = 0) {
    uint32_t phys[4] = {};
    EXPECT_FALSE(Raised([&] { s->BlockNumTranslate(logical, phys); }));
    return phys[dut];
  }
  std::optional<sim::AbortRecord> last;
};

TEST_F(MirtekTest, AreasWithoutBadBlocks) {
  auto* s = Powered({});
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(last);
  for (uint32_t l : {0u, 9u, 384u, 388u, 1024u, 1026u, 1500u}) EXPECT_EQ(Map(s, l), l) << l;
  for (uint32_t b : {10u, 383u, 389u, 1023u, 1027u, 2046u}) EXPECT_FALSE(Host().Selected(1, b)) << b;
  for (uint32_t b : {0u, 9u, 384u, 1026u, 2047u}) EXPECT_TRUE(Host().Selected(1, b)) << b;
  for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(Le32(s->m_SysData_p[0], 0xA08 + 0x800 * p), 0u) << p;
  const auto abort = Raised([&] {
    uint32_t phys[4];
    s->BlockNumTranslate(200, phys);
  });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->message, "A bad block (unused) padding sector is being translated.");
}

TEST_F(MirtekTest, BadBlocksAreSkippedAndRecordedPerArea) {
  auto* s = Powered({5, 200, 384, 1024});
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(last);
  for (uint32_t l = 5; l < 10; ++l) EXPECT_EQ(Map(s, l), l + 1) << l;
  EXPECT_EQ(Map(s, 384), 385u);
  EXPECT_EQ(Map(s, 1024), 1025u);
  EXPECT_EQ(Map(s, 1, 1), 1u);
  const uint8_t* data = s->m_SysData_p[0];
  // Block 200 lies between areas: never met, never recorded.
  const uint32_t expected[3] = {5 * 16, 384 * 16, 1024 * 16};
  for (uint32_t p = 0; p < 3; ++p) {
    const uint8_t* record = data + 0xA00 + 0x800 * p;
    EXPECT_EQ(std::string(record, record + 8), "ULVFS1S0");
    EXPECT_EQ(Le32(record, 8), 1u) << p;
    EXPECT_EQ(Le32(record, 12), expected[p]) << p;
    EXPECT_EQ(std::string(record + 0x7F8, record + 0x800), "ULVFS1S0");
  }
  EXPECT_EQ(Bytes(data, 0xA0C, 4), (std::vector<uint8_t>{0x50, 0, 0, 0}));
  // On the flash: page 1, sector 1, each group of four reversed.
  const uint8_t* flash = s->m_SysPage_p[0] + 2112 + 528 + 12;
  EXPECT_EQ(Bytes(flash, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0x50}));
  const uint8_t* first = s->m_SysPage_p[0];
  EXPECT_EQ(std::string(first, first + 8), "FVLUYS_S");
  // Sector 0 of pages 0 and 1 carries S bytes 2000-2003 of its page after its 512 bytes.
  EXPECT_EQ(Bytes(first, 512, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  for (uint32_t k = 0; k < 8; ++k)
    for (uint32_t sector = 0; sector < 4; ++sector) {
      const uint8_t* at = s->m_SysPage_p[0] + 2112 * k + 528 * sector;
      EXPECT_EQ(Bytes(at, 520, 8), Parity(Bytes(at, 0, 520))) << k << " " << sector;
    }
}

TEST_F(MirtekTest, SizesAndSkipsThatDoNotFit) {
  struct Case {
    std::map<std::string, uint32_t> settings;
    std::vector<uint32_t> bad;
    const char* message;
  } cases[] = {
      {{{kB, 385}}, {}, "Too many bytes in Boot and DMSS Code"},
      {{{kD1, 641}}, {}, "Data 1 Size too large"},
      {{{kD2, 1024}}, {}, "Data 2 Size too large"},
      {{{kB, 384}}, {7}, "Device Block in block map exceeds device FS start."},
      {{{kD1, 640}}, {500}, "Device Block in block map exceeds device FS start."},
  };
  for (const Case& c : cases) {
    auto* s = Powered(c.bad, c.settings);
    const std::optional<sim::AbortRecord> abort = s ? last : LastAbort();
    ASSERT_TRUE(abort) << c.message;
    EXPECT_EQ(abort->code, ERR_RUNTIME);
    EXPECT_EQ(abort->message, c.message);
  }
  Start();
  EXPECT_EQ(Ready<BBMgr_MirtekQ4_Skip>(Page528(8, 2048, 8, 20)), nullptr);
  EXPECT_EQ(LastAbort()->code, ERR_CONFIG);
}

}  // namespace
}  // namespace bbm_test
