// "Datalight FlashFX Pro 3.3": the dBBM5.00 header with its CRC-32, the header blocks at
// the chip's top, the replacements from the reserved area and the sector selection.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/DatalightBMPv5.h"

namespace bbm_test::monahans {
namespace {

constexpr uint32_t kId = 206;

// The CRC-32 known answer and its reference: bit by bit, from the polynomial.
uint32_t Crc32Reference(const std::vector<uint8_t>& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t byte : data)
    for (int k = 0; k < 8; ++k) {
      const bool bit = ((crc ^ (byte >> k)) & 1u) != 0;
      crc = crc >> 1 ^ (bit ? 0xEDB88320u : 0u);
    }
  return ~crc;
}

TEST(DatalightBMPv5, Crc32) {
  const std::vector<uint8_t> digits = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(DatalightCrc32(digits.data(), 9), 0xCBF43926u);
  std::vector<uint8_t> data(300);
  for (uint32_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  EXPECT_EQ(DatalightCrc32(data.data(), 300), Crc32Reference(data));
}

class DatalightV33Test : public testing::Test {
 protected:
  void Start(const Geometry& g, std::array<std::vector<uint32_t>, 4> bad, std::map<std::string, uint32_t> settings = {},
             sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
    BenchSetup s = RelocSetup(kId, g, std::move(bad), std::move(settings));
    s.report_policy = policy;
    bench.emplace(s);
    ASSERT_TRUE(bench->Initialize());
    bench->PowerUp();
  }
  DatalightV5Scheme& Scheme() { return *static_cast<DatalightV5Scheme*>(bench->Scheme()); }
  // DUT d's page of the header block, over an image that starts at that block.
  const uint8_t* HeaderPage(uint32_t dut, uint32_t page = 0) {
    const uint32_t block = bench->Setup().geometry.img_blocks - 2;
    const PageAnswer a = PageGet(*bench, block, page, block);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  std::optional<SchemeBench> bench;
};

TEST_F(DatalightV33Test, ACleanChipsHeader) {
  Start(Byte2K(), {});
  const uint8_t* p = HeaderPage(1);
  EXPECT_EQ(Bytes(p, 0, 56), (std::vector<uint8_t>{0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30, 0, 0, 0, 0, 0x0C, 0, 0,
                                                    0, 0x40, 0, 0x0B, 0, 0x1A, 0, 0, 0, 0xE6, 0x03, 0, 0, 0x1A, 0, 0, 0,
                                                    1, 0, 0, 0, 0xFF, 0x03, 0, 0, 0, 0, 0, 0, 0x01, 0x64, 0xC6, 0xEE,
                                                    0xFF, 0x03, 0, 0x10, 0xFE, 0x03, 0, 0x10}));
  EXPECT_EQ(Bytes(p, 56, 2048 - 56), std::vector<uint8_t>(2048 - 56, 0xFF));
  EXPECT_EQ(Bytes(p, 2048, 64), Bytes(ImagePage(*bench, 0, 0), 2048, 64));
  EXPECT_EQ(PageGet(*bench, 1022, 1, 1022).mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(Translate(*bench, 1022), (std::array<uint32_t, 4>{1022, 1022, 1022, 1022}));
  for (uint32_t b = 1000; b < 1024; ++b) EXPECT_EQ(bench->Host().Selected(1, b), b == 1022) << b;
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 1024u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Please note the blocks from #1000 to #1023 of data file will be "
                                                  "truncated as this is bad block reserved area!\n"),
            1u);
}

TEST_F(DatalightV33Test, BadBlocksAtTheTopMoveTheHeaderBlocksAndTheReplacements) {
  Start(Byte2K(), {{{5, 9, 1021, 1023}, {}, {}, {}}});
  EXPECT_EQ(Scheme().m_HeaderPhyBlockNext[0], 1022u);
  EXPECT_EQ(Scheme().m_HeaderPhyBlock[0], 1020u);
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{1019, 5, 5, 5}));
  EXPECT_EQ(Translate(*bench, 9)[0], 1018u);
  EXPECT_EQ(Translate(*bench, 1022), (std::array<uint32_t, 4>{1020, 1022, 1022, 1022}));
  const uint8_t* p = HeaderPage(0);
  EXPECT_EQ(Bytes(p, 36, 4), (std::vector<uint8_t>{0xFE, 0x03, 0, 0}));
  EXPECT_EQ(Bytes(p, 48, 24), (std::vector<uint8_t>{0xFF, 0x03, 0, 0, 0xFE, 0x03, 0, 0x10, 0xFD, 0x03, 0, 0, 0xFC, 0x03,
                                                    0, 0x10, 0x05, 0, 0, 0, 0x09, 0, 0, 0}));
  std::vector<uint8_t> header(p, p + 152);
  std::memset(header.data() + 44, 0, 4);
  EXPECT_EQ(Le32(p, 44), DatalightCrc32(header.data(), 152));
}

TEST_F(DatalightV33Test, TheReservedAreaFromTheSetting) {
  for (const auto& [setting, a] : {std::pair{2000u, 26u}, std::pair{10u, 12u}}) {
    Start(Byte2K(), {}, {{"BB: max allowed", setting}});
    EXPECT_EQ(Le32(HeaderPage(0), 28), a);
    EXPECT_EQ(Le32(HeaderPage(0), 24), 1024u - a);
    EXPECT_EQ(Bytes(HeaderPage(0), 48 + 4 * a, 4), std::vector<uint8_t>(4, 0xFF));
  }
  // A header longer than a page fills the first pages of the block.
  Start(Byte512(), {}, {{"BB: max allowed", 200}});
  const uint8_t* second = HeaderPage(2, 1);
  EXPECT_EQ(Le32(second, 0), 0xFFFFFFFFu);  // entry 117: free
  EXPECT_EQ(Bytes(second, 856 - 512, 512 - 344), std::vector<uint8_t>(168, 0xFF));
  EXPECT_EQ(PageGet(*bench, 1022, 2, 1022).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST_F(DatalightV33Test, ASmallerImageKeepsItsTopBlocksSelected) {
  Geometry g = Byte2K();
  g.img_blocks = 900;
  Start(g, {});
  for (uint32_t b = 890; b < 900; ++b) EXPECT_EQ(bench->Host().Selected(1, b), b == 898) << b;
  EXPECT_EQ(Translate(*bench, 898), (std::array<uint32_t, 4>{1022, 1022, 1022, 1022}));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(),
                       "WARNNING!!!!Only #900 blocks had been supported by the algo while this chips has #1024 blocks, "
                       "Please note the block#898th within your data file have to be empty, otherwise this BBM CANNOT "
                       "work properly!\n"),
            1u);
}

TEST_F(DatalightV33Test, AWideChipGetsTheHeaderPairSwapped) {
  Start(Wide(Byte2K()), {});
  const uint8_t* p = HeaderPage(3);
  std::vector<uint8_t> header(152);
  for (uint32_t i = 0; i < 152; ++i) header[i] = p[i ^ 1u];
  EXPECT_EQ(Bytes(header.data(), 0, 8), (std::vector<uint8_t>{'d', 'B', 'B', 'M', '5', '.', '0', '0'}));
  EXPECT_EQ(Le32(header.data(), 44), 0xEEC66401u);  // the fields of the x8 example
  const uint32_t crc = Le32(header.data(), 44);
  std::memset(header.data() + 44, 0, 4);
  EXPECT_EQ(crc, DatalightCrc32(header.data(), 152));
}

TEST_F(DatalightV33Test, NoHeaderBlockLeftAtTheTop) {
  for (const auto policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    Start(Byte2K(), {{{}, {}, {1020, 1021, 1022, 1023}, {}}}, {{"BB: max allowed", 4}}, policy);
    EXPECT_EQ(bench->PowerUpRefused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "FAILED to found m_HeaderPhyBlockNext at dut2"), 1u);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "FAILED to found m_HeaderPhyBlock at dut2"), 1u);
    EXPECT_EQ(bench->Host().FailReports().size(), 2u);
  }
}

TEST(DatalightV33Refusals, Traces) {
  ExpectRefusals(kId, {}, {"clean", Byte2K(), {{"Serial Number", 0x1234}}, {}, "", 0, nullptr},
                 {"m_blk_bad_max = 0x18 m_ReservedAreaBlocks = 0x1A\n", "Serial Number = 0x1234\n",
                  "BBMgrDatalight_v33: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
