// The GBBM 2.2 schemes: six control blocks, the seven-page sets with partition table and
// EPIA page, composed 2048-byte pages with their codes, the map capacity, the rebuild of
// scheme 112 and the settings' refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "Gbbm22TestSupport.h"
#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kKdr = 95;
constexpr uint32_t kOmva = 112;


BenchSetup Gbbm22Bench(uint32_t id, const Geometry& g, const GbbmArea& area, std::array<std::vector<uint32_t>, 4> bad = {},
                 uint32_t partitions = 2) {
  BenchSetup s = GbbmSetup(id, g, area, std::move(bad), Gbbm22Settings(partitions));
  s.strings = Gbbm22Texts();
  return s;
}

TEST(Gbbm22Allocation, SixControlBlocksFromBothEndsOfTheRba) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 1024, g.pages_per_block = 4;
  SchemeBench bench(Gbbm22Bench(kKdr, g, {0, 1000, 24, 100}, {{{}, {1000, 1023, 5}, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), 1006u);
  EXPECT_EQ(bench.Scheme()->NumBlocksReadGet(), 1000u);
  const uint32_t want0[6] = {1000, 1001, 1002, 1003, 1023, 1022};
  const uint32_t want1[6] = {1001, 1002, 1003, 1004, 1022, 1021};
  for (uint32_t k = 0; k < 6; ++k) {
    const std::array<uint32_t, 4> phys = Translate(bench, 1000 + k);
    EXPECT_EQ(phys[0], want0[k]) << k;
    EXPECT_EQ(phys[1], want1[k]) << k;
    EXPECT_TRUE(bench.Host().Selected(0, 1000 + k) && bench.Host().Selected(1, 1000 + k)) << k;
  }
  EXPECT_EQ(Translate(bench, 5)[1], 1020u);  // locked: below the two LPCBs
}

// 512-byte pages, 32 pages a block; DUT 0 with bad blocks 5 (locked) and 30 (unlocked).
TEST(Gbbm22Pages, SmallPagesCarryHeadersPartitionTableAndMaps) {
  Geometry g = GbbmSmall();
  g.pages_per_block = 32;
  SchemeBench bench(Gbbm22Bench(kKdr, g, {}, {{{5, 30}, {}, {}, {}}}));
  ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
  ASSERT_TRUE(bench.Faults(false).empty()) << bench.Faults(false)[0];
  // DUT 0: RBA blocks 48, 49, UPCBs 50, 51, LPCBs 63, 62; 5 -> 61, 30 -> 52.
  const std::vector<uint8_t> ulock = OnChip(bench, 0, 50, 0);
  EXPECT_EQ(Bytes(ulock.data(), 0, 20), Cat(Text("ULOCKPCH"), {1, 0, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::array<uint8_t, 3> ecc = RefSmartMedia(ulock.data(), false);
  EXPECT_EQ(Bytes(ulock.data(), 512, 16),
            (std::vector<uint8_t>{0x00, 0x06, 0x00, 0xFE, 0xFF, 0xFF, ecc[0], ecc[1], ecc[2], 0, 0, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0xFF}));
  EXPECT_EQ(OnChip(bench, 0, 50, 1), ulock);
  EXPECT_EQ(OnChip(bench, 0, 50, 2), Ff(528));
  EXPECT_EQ(OnChip(bench, 0, 50, 3), Ff(528));
  const std::vector<uint8_t> umap = OnChip(bench, 0, 50, 4);
  EXPECT_EQ(Bytes(umap.data(), 0, 12), Cat({0xFE, 0xFC, 0x01, 0x00, 30, 0, 4, 0}, Ff(4)));
  for (uint32_t p = 5; p < 32; ++p) EXPECT_EQ(OnChip(bench, 0, 50, p), umap) << p;
  for (uint32_t b : {48u, 49u, 51u, 62u})
    for (uint32_t p = 0; p < 32; ++p) EXPECT_EQ(OnChip(bench, 0, b, p), Ff(528)) << b << " page " << p;

  const std::vector<uint8_t> lock = OnChip(bench, 0, 63, 0);
  EXPECT_EQ(Bytes(lock.data(), 0, 12), Cat(Text("LOCKPCHD"), {1, 0, 62, 0}));
  const std::vector<uint8_t> parti = OnChip(bench, 0, 63, 2);
  EXPECT_EQ(Bytes(parti.data(), 0, 48 + 4),
            Cat(Cat(Text("XSRPARTI"), Le32s({0x00011000, 2, 0x11, 0x21, 100, 10, 0x12, 0x22, 200, 20})), Ff(4)));
  EXPECT_EQ(Bytes(parti.data(), 512, 16), Ff(16));  // set index 1 has no spare bytes
  EXPECT_EQ(OnChip(bench, 0, 63, 3), parti);
  EXPECT_EQ(Bytes(OnChip(bench, 0, 63, 4).data(), 0, 12), Cat({0xFE, 0xFC, 0x01, 0x00, 5, 0, 13, 0}, Ff(4)));
}

TEST(Gbbm22Pages, PartitionTableFromNoneToFull) {
  for (uint32_t n : {0u, 31u}) {
    SchemeBench bench(Gbbm22Bench(kKdr, GbbmSmall(), {}, {}, n));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    EXPECT_EQ(bench.Host().SettingsAsked().count("Partition 1 ID"), n ? 1u : 0u);
    const PageAnswer page = PageGet(bench, 46 + 4, 2);
    const uint8_t* parti = page.For(1);
    EXPECT_EQ(Bytes(parti, 8, 8), Le32s({0x00011000, n}));
    if (n == 0) EXPECT_EQ(Bytes(parti, 16, 496), Ff(496));
    else EXPECT_EQ(Bytes(parti, 496, 16), Le32s({0x10 + 31, 0x20 + 31, 3100, 310}));
  }
}

// Every sector taken from a set page carries its complemented SmartMediaECC at 8-10.
void ExpectCoded(const std::vector<uint8_t>& page, uint32_t sector, uint8_t mark_at) {
  const std::array<uint8_t, 3> ecc = RefSmartMedia(page.data() + 512 * sector, true);
  std::vector<uint8_t> spare = Ff(16);
  spare[mark_at] = 0xFE;
  spare[8] = ecc[0], spare[9] = ecc[1], spare[10] = ecc[2];
  EXPECT_EQ(Bytes(page.data(), 2048 + 16 * sector, 16), spare) << "sector " << sector;
}

TEST(Gbbm22Pages, SixteenBitTwoKilobytePagesAreComposedWithCodes) {
  for (bool high_first : {true, false}) {
    BenchSetup setup = Gbbm22Bench(kKdr, Gbbm2K16(), {}, {{{30}, {}, {}, {}}});
    setup.configure_host = [high_first](sim::HostConfig& c) { c.image_words_high_byte_first = high_first; };
    SchemeBench bench(setup);
    ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
    const uint8_t mark_at = high_first ? 5 : 4;
    const std::vector<uint8_t> page0 = OnChip(bench, 0, 50, 0);
    EXPECT_EQ(Bytes(page0.data(), 0, 8), high_first ? Text("ULOCKPCH") : Text("LUCOPKHC"));
    EXPECT_EQ(Bytes(page0.data(), 512, 512), Bytes(page0.data(), 0, 512));
    EXPECT_EQ(Bytes(page0.data(), 1024, 1024), Ff(1024));
    ExpectCoded(page0, 0, mark_at);
    ExpectCoded(page0, 1, mark_at);
    EXPECT_EQ(Bytes(page0.data(), 2080, 32), Ff(32));
    const std::vector<uint8_t> page1 = OnChip(bench, 0, 50, 1);
    EXPECT_EQ(Bytes(page1.data(), 512, 512), Bytes(page1.data(), 0, 512));
    const std::vector<uint8_t> header =
        high_first ? std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00} : std::vector<uint8_t>{0xFC, 0xFE, 0x00, 0x01};
    EXPECT_EQ(Bytes(page1.data(), 1024, 4), header);
    for (uint32_t s = 0; s < 4; ++s) ExpectCoded(page1, s, mark_at);
    const std::vector<uint8_t> lock = OnChip(bench, 0, 63, 0);
    EXPECT_EQ(Bytes(lock.data(), 1024, 8), high_first ? Text("XSRPARTI") : Text("SXPRRAIT"));
    for (uint32_t s = 0; s < 4; ++s) ExpectCoded(lock, s, mark_at);
    EXPECT_EQ(OnChip(bench, 0, 51, 0), Ff(2112));
  }
}

TEST(Gbbm22Pages, EightBitTwoKilobytePagesCarryBothHeadersAndTheEpiaPage) {
  SchemeBench bench(Gbbm22Bench(kOmva, Gbbm2K8(), {}));
  ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
  const std::vector<uint8_t> epia =
      Cat(Cat(Cat(Le32s({0x1234, 0x40}), Text("first text")), Ff(242)), Cat(Text("second"), Ff(246)));
  for (uint32_t b : {50u, 51u}) {
    const std::vector<uint8_t> page0 = OnChip(bench, 2, b, 0);
    EXPECT_EQ(Bytes(page0.data(), 0, 12), Cat(Text("ULOCKPCH"), {1, 0, static_cast<uint8_t>(b == 50 ? 51 : 50), 0}));
    EXPECT_EQ(Bytes(page0.data(), 1024, 512), epia) << b;
    EXPECT_EQ(Bytes(page0.data(), 1536, 512), epia) << b;
    for (uint32_t s = 0; s < 4; ++s) ExpectCoded(page0, s, 5);
    EXPECT_EQ(Bytes(OnChip(bench, 2, b, 1).data(), 0, 4), (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00}));
    EXPECT_EQ(OnChip(bench, 2, b, 2), Ff(2112));
  }
  EXPECT_EQ(Bytes(OnChip(bench, 2, 63, 0).data(), 1024, 8), Text("XSRPARTI"));
  EXPECT_EQ(OnChip(bench, 2, 62, 0), Ff(2112));
}

// 1024 blocks of 2048-byte pages, RBA 700..1023: room for more than two map sectors.
TEST(Gbbm22Capacity, TwoMapSectorsHold254BlocksAndA255thFailsTheSocket) {
  Geometry g = Gbbm2K8();
  g.dev_blocks = g.img_blocks = 1024;
  std::vector<uint32_t> bad;
  for (uint32_t b = 100; b < 355; ++b) bad.push_back(b);
  SchemeBench bench(Gbbm22Bench(kKdr, g, {0, 700, 324, 50}, {{{bad.begin(), bad.end() - 1}, bad, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "Map table is too small for 255 blocks on DUT2 \n"), 1u);
  ASSERT_EQ(bench.Host().FailReports().size(), 1u);
  const PageAnswer map = PageGet(bench, 702, 1);
  // Entries 0-126 in sector 0, 127-253 in sector 1 (composed at 1024); replacements from 704.
  EXPECT_EQ(Bytes(map.For(0), 0, 8), (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 100, 0, 4, 0}));
  EXPECT_EQ(Bytes(map.For(0), 1024, 8), (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 227, 0, 131, 0}));
  EXPECT_EQ(Bytes(map.For(0), 1024 + 508, 4), (std::vector<uint8_t>{0x61, 1, 1, 1}));  // 353, 704 + 253 - 700
  EXPECT_EQ(Bytes(map.For(1), 0, 2048), Ff(2048));
}

TEST(Gbbm22Rebuild, OnlyOmvaRebuildsItsSetsAtTheFirstImagePage) {
  for (uint32_t id : {kKdr, kOmva}) {
    SchemeBench bench(Gbbm22Bench(id, GbbmSmall(), {}));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    BadBlockMgr* s = bench.Scheme();
    ASSERT_FALSE(bench.Host().RunOperation(sim::kHostOpNone, [&] { s->ReportBadBlock(0x01, 30); }).failed);
    const std::vector<uint8_t> before = Bytes(PageGet(bench, 48, 4).For(0), 0, 8);
    PageGet(bench, 0, 0);
    const std::vector<uint8_t> after = Bytes(PageGet(bench, 48, 4).For(0), 0, 8);
    EXPECT_EQ(before, Cat({0xFE, 0xFC, 0x01, 0x00}, Ff(4))) << id;
    const std::vector<uint8_t> rebuilt{0xFE, 0xFC, 0x01, 0x00, 30, 0, 4, 0};
    EXPECT_EQ(after, id == kOmva ? rebuilt : before) << id;
  }
}

TEST(Gbbm22Settings, RefusalsNameTheirSetting) {
  std::vector<GbbmRefusal> refusals = GbbmAreaRefusals();
  refusals.push_back({"RBA of five blocks", {2, 59, 5, 20}, {}, ERR_RUNTIME,
                      "RBA area: Number of blocks is smaller than the control blocks"});
  refusals.push_back({"missing partition count", {}, {{"NumOfPartEntry", kDrop}}, ERR_RUNTIME,
                      "Missing parameter: NumOfPartEntry"});
  refusals.push_back({"missing partition field", {}, {{"Partition 2 Start", kDrop}}, ERR_RUNTIME,
                      "Missing parameter: Partition 2 Start"});
  refusals.push_back({"more partitions than the table", {}, {{"NumOfPartEntry", 32}}, ERR_RUNTIME,
                      "NumOfPartEntry exceeds 31"});
  refusals.push_back({"missing EPIA id", {}, {{"EPIAID", kDrop}}, ERR_RUNTIME, "Missing parameter: EPIAID"});
  refusals.push_back({"missing EPIA size", {}, {{"EPIASize", kDrop}}, ERR_RUNTIME, "Missing parameter: EPIASize"});
  for (uint32_t id : {kKdr, kOmva}) ExpectGbbmRefusals(id, GbbmSmall(), refusals, Gbbm22Settings(2));

  BenchSetup setup = Gbbm22Bench(kKdr, GbbmSmall(), {});
  setup.work_space_bytes = 28 * 528 - 1;
  SchemeBench bench(setup);
  EXPECT_FALSE(bench.Initialize());
  EXPECT_EQ(bench.LastAbort()->code, ERR_WORKSPACE);
  EXPECT_EQ(bench.LastAbort()->message, "Work Space not large enough, check Database !!!");
}

}  // namespace
}  // namespace bbm_test
