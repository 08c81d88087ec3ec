// "FlashFX Pro 3.0 with MarvelECC" and "TI X-Loader and FFX3.0": their map rules, the
// Monahans code of the map pages, and the boot images with their padding.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/DatalightBMPv3.h"
#include "schemes/monahans/MonahansECC6.h"

namespace bbm_test::monahans {
namespace {

class MapVariantTest : public testing::Test {
 protected:
  void Start(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
             std::map<std::string, uint32_t> settings = {}, sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
    BenchSetup s = RelocSetup(id, g, std::move(bad), std::move(settings));
    s.report_policy = policy;
    bench.emplace(s);
    ASSERT_TRUE(bench->Initialize());
    bench->PowerUp();
  }
  DatalightMapScheme& Scheme() { return *static_cast<DatalightMapScheme*>(bench->Scheme()); }
  const uint8_t* Map(uint32_t dut, uint32_t copy = 0) {
    const PageAnswer a = PageGet(*bench, Scheme().m_uba_blocks + copy, 0);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  uint32_t Entry(uint32_t dut, uint32_t k) { return Le32(Map(dut), 32 + 4 * k); }
  std::optional<SchemeBench> bench;
};

TEST_F(MapVariantTest, MarvellMapInSequence) {
  Start(142, Byte2K(), {{{5, 9}, {1021, 1023}, {1010}, {}}});
  EXPECT_EQ(Translate(*bench, 1000), (std::array<uint32_t, 4>{1022, 1019, 1022, 1022}));
  EXPECT_EQ(Translate(*bench, 5)[0], 1021u);
  EXPECT_EQ(Translate(*bench, 9)[0], 1020u);
  EXPECT_EQ(Entry(0, 2), 0x80000005u);
  EXPECT_EQ(Entry(0, 3), 0x80000009u);
  for (uint32_t k : {0u, 1u, 2u}) EXPECT_EQ(Entry(1, k), kMapBad) << k;
  EXPECT_EQ(Entry(1, 3), kMapOwn);
  EXPECT_EQ(Entry(1, 4), kMapOwn);
  EXPECT_EQ(Entry(2, 13), kMapFree);  // 1010, met by neither walk
}

TEST_F(MapVariantTest, MarvellMapPagesCarryTheSectorCodes) {
  for (const Geometry& g : {Byte2K(), Wide(Byte2K())}) {
    Start(142, g, {});
    for (uint32_t copy = 0; copy < 2; ++copy) {
      const uint8_t* p = Map(3, copy);
      std::vector<uint8_t> expected(p, p + 2112);
      std::fill(expected.begin() + 2048, expected.end(), 0xFF);
      MonahansECC6Store(expected.data(), 2048, 64, g.bus_width / 8);
      EXPECT_EQ(Bytes(p, 2048, 64), Bytes(expected.data(), 2048, 64)) << copy;
      EXPECT_NE(Bytes(p, 2048 + 40, 6), std::vector<uint8_t>(6, 0xFF));
    }
    // The copy marks differ in one whole 16-bit word, which changes no parity of the code.
    EXPECT_EQ(Bytes(Map(3, 0), 2048, 64), Bytes(Map(3, 1), 2048, 64));
  }
}

TEST_F(MapVariantTest, MarvellRefusesAReplacementBelowTheReservedArea) {
  // 255 given up with 254, the pair on 252 and 253, three user blocks for 251 and 250.
  bench.emplace(RelocSetup(142, Ffx512(), {{{}, {2, 86, 170, 254}, {}, {}}}, {}));
  ASSERT_TRUE(bench->Initialize());
  EXPECT_FALSE(bench->PowerUp());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->message, "BlockMapGenerate found too many blocks!\n");
}

TEST_F(MapVariantTest, TiDefaultsAndTheirMapFields) {
  Start(141, Byte2K(), {{{10}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 9)[0], 9u);
  for (uint32_t b = 10; b < 52; ++b) EXPECT_EQ(Translate(*bench, b)[0], b + 1) << b;
  EXPECT_EQ(Translate(*bench, 53), (std::array<uint32_t, 4>{53, 53, 53, 53}));
  EXPECT_EQ(Translate(*bench, 108)[0], 108u);
  EXPECT_TRUE(bench->Host().Selected(1, 0));
  for (uint32_t b = 52; b < 165; b = b == 52 ? 109 : b + 1) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  const uint8_t* p = Map(1);
  EXPECT_EQ(Le32(p, 8), 839u | 0x80000000u);  // F - Rt = 859 - 20; six ones
  EXPECT_EQ(Le32(p, 26) & 0xFFFF, 20u | 0x8000u);
  EXPECT_EQ(Le32(p, 12) & 0xFFFF, 0x8000u);  // 2048 x 64 words: low 16 bits 0
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "1st ptn, start at blk #0, total #52 blks\n"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "FFX ptn, start at blk #165\n"), 1u);
}

TEST_F(MapVariantTest, TiPartitionBadBlocksAreReplacedAndMappedFromItsStart) {
  Start(141, Byte2K(), {{{}, {200, 1023}, {200, 1022}, {}}});
  EXPECT_EQ(Entry(1, 0), kMapBad);
  EXPECT_EQ(Entry(1, 3), 35u);
  EXPECT_EQ(Translate(*bench, 200), (std::array<uint32_t, 4>{200, 1020, 1019, 200}));
  EXPECT_EQ(Translate(*bench, Scheme().m_uba_blocks), (std::array<uint32_t, 4>{1022, 1021, 1020, 1022}));
  EXPECT_EQ(Entry(2, 0), kMapBad);
  EXPECT_EQ(Entry(2, 1), kMapBad);
  EXPECT_EQ(Entry(2, 4), 35u);
  // A wide chip of 1024-word pages: the block field's low 16 bits are 0, stored 0x8000.
  Start(141, Wide(Byte2K()), {});
  const uint8_t* w = Map(0);
  EXPECT_EQ(Bytes(w, 12, 2), (std::vector<uint8_t>{0x80, 0x00}));
}

TEST_F(MapVariantTest, TiBootImagesWithTooManyBadBlocks) {
  for (const auto policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    Start(141, Byte2K(), {{{}, {}, {3, 40}, {60, 120}}}, {{"TI Partition: 2nd Image Code Size (blocks)", 111}}, policy);
    EXPECT_EQ(bench->PowerUpRefused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "There are too many bad blocks in Image 1 on the device need:2 blocks "
                                                  "of padding on DUT2 \n"),
              1u);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "There are too many bad blocks in Image 2 on the device need:2 blocks "
                                                  "of padding on DUT1 \n"),
              1u);
    EXPECT_EQ(bench->Host().FailReports().size(), 2u);
  }
}

TEST(MapVariantRefusals, PartitionOrderAndTraces) {
  ExpectRefusals(141,
                 {{"image 2 before image 1", Byte2K(), {{"TI Parition: 1st Image Start Block", 60}}, {}, "Initialize",
                   ERR_RUNTIME, "Image 1 followed by 2 then File System"},
                  {"file system beyond the chip", Byte2K(), {{"TI Partition: FS Image Start Block", 1024}}, {},
                   "Initialize", ERR_RUNTIME, "Image 1 followed by 2 then File System"}},
                 {"clean", Byte2K(), {}, {}, "", 0, nullptr}, {"BBMgr_TI_XL_FFX3: dtor\nBadBlockMgr: dtor\n"});
  ExpectRefusals(142, {}, {"clean", Byte2K(), {}, {}, "", 0, nullptr}, {"BBMgrDatalight_v3MVECC: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
