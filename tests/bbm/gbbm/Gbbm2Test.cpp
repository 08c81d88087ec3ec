// "Samsung GBBM2": the reserved-area allocation, the control pages byte for byte on the
// chips, the composed 2048-byte pages, the map capacity and the settings' refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "GbbmTestSupport.h"
#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 33;



// The Part's example: 1024 blocks, RBA 1000..1023, unlocked part from 100.
TEST(Gbbm2Allocation, ControlBlocksAndReplacementsMeetInTheRba) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 1024, g.pages_per_block = 4;
  // With UBA 0 and a 24-block RBA the image area is 1024 - 24 = 1000 logical blocks, so logical
  // 1000 and 1001 are the UPCBs and 1002 is the LPCB.
  const GbbmArea area{0, 1000, 24, 100};
  SchemeBench bench(GbbmSetup(kId, g, area, {{{5, 9, 200, 300}, {1000}, {}, {}}}));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  BBMgr_GbbmFamily& s = Gbbm(bench);
  // Programming covers the image area plus the three control blocks, 1000 + 3; reading stops
  // before them.
  EXPECT_EQ(s.NumBlocksProgGet(), 1003u);
  EXPECT_EQ(s.NumBlocksReadGet(), 1000u);
  // DUT 0: locked bad blocks from the top below the LPCB, unlocked ones above the UPCBs.
  EXPECT_EQ(Translate(bench, 5)[0], 1022u);
  EXPECT_EQ(Translate(bench, 9)[0], 1021u);
  EXPECT_EQ(Translate(bench, 200)[0], 1002u);
  EXPECT_EQ(Translate(bench, 300)[0], 1003u);
  EXPECT_EQ(Translate(bench, 6), (std::array<uint32_t, 4>{6, 6, 6, 6}));
  // On DUT 1 block 1000 is bad, so its first UPCB moves to 1001 and the second to 1002, while the
  // LPCB stays at the top of the RBA on all four.
  EXPECT_EQ(Translate(bench, 1000), (std::array<uint32_t, 4>{1000, 1001, 1000, 1000}));
  EXPECT_EQ(Translate(bench, 1001), (std::array<uint32_t, 4>{1001, 1002, 1001, 1001}));
  EXPECT_EQ(Translate(bench, 1002), (std::array<uint32_t, 4>{1023, 1023, 1023, 1023}));
  // A bad block of the RBA is its own replacement.
  EXPECT_EQ(s.m_bad_blk_list[1][0].extra, 1000u);
  // Logical 1003 is the first number past the control blocks. Translating it aborts, so the call
  // runs inside RunOperation, which hands the abort back for checking.
  const auto past = bench.Host().RunOperation(sim::kHostOpNone, [&] { Translate(bench, 1003); });
  ASSERT_TRUE(past.failed);
  EXPECT_EQ(past.abort->code, ERR_ADDRESS);
  // The three control blocks are in both selections.
  for (uint32_t b = 1000; b < 1003; ++b) EXPECT_TRUE(bench.Host().Selected(0, b) && bench.Host().Selected(1, b)) << b;
}

// DUT 0 with a bad block in the locked part (5), the unlocked part (30) and the RBA (50).
class Gbbm2Pages : public testing::Test {
 protected:
  void Run(const Geometry& g, bool high_byte_first = true) {
    BenchSetup setup = GbbmSetup(kId, g, area, {{{5, 30, 50}, {}, {}, {}}});
    setup.configure_host = [high_byte_first](sim::HostConfig& c) { c.image_words_high_byte_first = high_byte_first; };
    // emplace destroys an earlier bench, so a test can call Run again and then sees only the new
    // chips.
    bench.emplace(setup);
    ASSERT_TRUE(bench->Run()) << (bench->LastAbort() ? bench->LastAbort()->Text() : "");
    ASSERT_TRUE(bench->Faults(false).empty()) << bench->Faults(false)[0];
  }
  GbbmArea area;  // UBA 2, RBA 48..63, unlocked from 20
  std::optional<SchemeBench> bench;
};

TEST_F(Gbbm2Pages, SmallPageControlBlocksByteForByte) {
  Run(GbbmSmall());
  // Control blocks of DUT 0: UPCBs 48 and 49, LPCB 63; 5 -> 62, 30 -> 51 (50 is bad).
  EXPECT_EQ(Translate(*bench, 46)[0], 48u);
  EXPECT_EQ(Translate(*bench, 47)[0], 49u);
  EXPECT_EQ(Translate(*bench, 48)[0], 63u);
  // A home block is the logical number plus UBA 2: logical 3 belongs in block 5 and logical 28 in
  // block 30, the two bad blocks outside the RBA.
  EXPECT_EQ(Translate(*bench, 3)[0], 62u);
  EXPECT_EQ(Translate(*bench, 28)[0], 51u);

  // Builds the expected 16 spare bytes. The reference ECC covers the page's first 512 bytes, and
  // the FF padding is what address and tail leave over: 16 - 3 - 13 = 0 with a three-byte address.
  // With an empty address the tail starts at byte 0 and three FF bytes close the spare.
  auto spare = [](std::vector<uint8_t> address, const std::vector<uint8_t>& page) {
    const std::array<uint8_t, 3> ecc = RefSmartMedia(page.data(), false);
    std::vector<uint8_t> tail{0xFE, 0xFF, 0xFF, ecc[0], ecc[1], ecc[2], 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint32_t rest = static_cast<uint32_t>(16 - address.size() - tail.size());
    return Cat(Cat(std::move(address), tail), Ff(rest));
  };
  const std::vector<uint8_t> ulock = OnChip(*bench, 0, 48, 0);
  ASSERT_EQ(ulock.size(), 528u);
  // Bytes 10 and 11 hold the number of the second UPCB, 49, low byte first.
  const std::vector<uint8_t> ulock_main =
      Cat(Cat(Text("ULOCKPCH"), {0x01, 0x00, 49, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}), Ff(492));
  EXPECT_EQ(Bytes(ulock.data(), 0, 512), ulock_main);
  EXPECT_EQ(Bytes(ulock.data(), 512, 16), spare({0x80, 0x01, 0x00}, ulock));  // page 48 x 8
  // Page 1 repeats page 0, spare included. The map is then written four times, on pages 4 to 7,
  // and the two pages in between stay erased.
  EXPECT_EQ(OnChip(*bench, 0, 48, 1), ulock);
  EXPECT_EQ(OnChip(*bench, 0, 48, 2), Ff(528));
  EXPECT_EQ(OnChip(*bench, 0, 48, 3), Ff(528));
  const std::vector<uint8_t> umap = OnChip(*bench, 0, 48, 4);
  // After the four header bytes a bad block takes two little-endian 16-bit words, its number and
  // the offset of its replacement in the RBA: 30 went to 51, and 51 - 48 = 3. Block 50, bad inside
  // the RBA, gets no entry.
  EXPECT_EQ(Bytes(umap.data(), 0, 512), Cat({0xFE, 0xFC, 0x01, 0x00, 30, 0x00, 3, 0x00}, Ff(504)));
  // The address is 48 x 8 + 2 = 386 = 0x182. It is the same in all four copies, so it does not
  // follow the page a copy is stored on.
  EXPECT_EQ(Bytes(umap.data(), 512, 16), spare({0x82, 0x01, 0x00}, umap));
  for (uint32_t p = 5; p < 8; ++p) EXPECT_EQ(OnChip(*bench, 0, 48, p), umap) << p;
  // The second UPCB is named by the first one but stays erased under this scheme.
  for (uint32_t p = 0; p < 8; ++p) EXPECT_EQ(OnChip(*bench, 0, 49, p), Ff(528)) << p;

  const std::vector<uint8_t> lock = OnChip(*bench, 0, 63, 0);
  // Laid out like the unlocked header, except that the block number in bytes 10 and 11 is the
  // LPCB's own.
  EXPECT_EQ(Bytes(lock.data(), 0, 20), Cat(Text("LOCKPCHD"), {0x01, 0x00, 63, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(lock.data(), 512, 16), spare({0xF8, 0x01, 0x00}, lock));  // page 63 x 8
  // The locked-area control block keeps the image's pages 2 and 3 of its logical block.
  EXPECT_EQ(OnChip(*bench, 0, 63, 2), Bytes(ImagePage(*bench, 48, 2), 0, 528));
  EXPECT_EQ(OnChip(*bench, 0, 63, 3), Bytes(ImagePage(*bench, 48, 3), 0, 528));
  const std::vector<uint8_t> lmap = OnChip(*bench, 0, 63, 4);
  // Block 5 went to 62, so its offset is 62 - 48 = 14.
  EXPECT_EQ(Bytes(lmap.data(), 0, 512), Cat({0xFE, 0xFC, 0x01, 0x00, 5, 0x00, 14, 0x00}, Ff(504)));
  // Unlike the unlocked map, this one has no address bytes in its spare.
  EXPECT_EQ(Bytes(lmap.data(), 512, 16), spare({}, lmap));

  // DUT 1 without bad blocks: maps of the header only; its LPCB names itself.
  EXPECT_EQ(Bytes(OnChip(*bench, 1, 48, 4).data(), 0, 8), Cat({0xFE, 0xFC, 0x01, 0x00}, Ff(4)));
  EXPECT_EQ(Bytes(OnChip(*bench, 1, 48, 0).data(), 10, 2), (std::vector<uint8_t>{49, 0}));
  EXPECT_EQ(Bytes(OnChip(*bench, 1, 63, 0).data(), 10, 2), (std::vector<uint8_t>{63, 0}));
}

TEST_F(Gbbm2Pages, SixteenBitPagesSwapPairsAndKeepAnErasedSpare) {
  Run(Gbbm512x16(), false);
  const std::vector<uint8_t> ulock = OnChip(*bench, 0, 48, 0);
  ASSERT_EQ(ulock.size(), 1056u);
  // With the flag off the two bytes of each word trade places: UL becomes LU, and 49, 0 becomes 0,
  // 49.
  EXPECT_EQ(Bytes(ulock.data(), 0, 12), Cat(Text("LUCOPKHC"), {0x00, 0x01, 0x00, 49}));
  // A page is 512 + 16 words of two bytes. The header fills the first 512 bytes; the other 544,
  // spare included, stay FF.
  EXPECT_EQ(Bytes(ulock.data(), 512, 544), Ff(544));
  Run(Gbbm512x16(), true);
  EXPECT_EQ(Bytes(OnChip(*bench, 0, 48, 0).data(), 0, 8), Text("ULOCKPCH"));
}

TEST_F(Gbbm2Pages, TwoKilobytePagesAreComposedFromSectors) {
  Run(Gbbm2K16());
  const std::vector<uint8_t> page0 = OnChip(*bench, 0, 48, 0);
  ASSERT_EQ(page0.size(), 2112u);
  const std::vector<uint8_t> header = Bytes(page0.data(), 0, 512);
  EXPECT_EQ(Bytes(header.data(), 0, 12), Cat(Text("ULOCKPCH"), {0x01, 0x00, 49, 0x00}));
  EXPECT_EQ(Bytes(page0.data(), 512, 512), header);
  EXPECT_EQ(Bytes(page0.data(), 1024, 1024), Ff(1024));
  // The spare has 16 bytes for each 512-byte sector, and a sector written by the scheme changes
  // only byte 5 of its set.
  const std::vector<uint8_t> mark = Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, Ff(8));
  EXPECT_EQ(Bytes(page0.data(), 2048, 32), Cat(mark, mark));
  EXPECT_EQ(Bytes(page0.data(), 2080, 32), Ff(32));

  const std::vector<uint8_t> page1 = OnChip(*bench, 0, 48, 1);
  EXPECT_EQ(Bytes(page1.data(), 0, 8), (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 30, 0x00, 3, 0x00}));
  EXPECT_EQ(Bytes(page1.data(), 512, 512), Bytes(page1.data(), 0, 512));
  // Sectors 2 and 3 hold a second map, also twice. It has a header and no entries, even though DUT
  // 0 has block 5 bad in the locked part.
  EXPECT_EQ(Bytes(page1.data(), 1024, 512), Cat({0xFE, 0xFC, 0x01, 0x00}, Ff(508)));
  EXPECT_EQ(Bytes(page1.data(), 1536, 512), Bytes(page1.data(), 1024, 512));
  EXPECT_EQ(Bytes(page1.data(), 2048, 64), Cat(Cat(mark, mark), Cat(mark, mark)));
  EXPECT_EQ(OnChip(*bench, 0, 48, 2), Ff(2112));

  // The locked-area control block's page 0: the image's page with the header in sectors 0-1.
  const std::vector<uint8_t> lock = OnChip(*bench, 0, 63, 0);
  // Logical 48 is the LPCB, after 46 image blocks and two UPCBs. Only sectors 0 and 1 and their
  // spare sets are replaced, so the image's data must survive from byte 1024 and from spare byte
  // 2080.
  const uint8_t* image = ImagePage(*bench, 48, 0);
  EXPECT_EQ(Bytes(lock.data(), 0, 8), Text("LOCKPCHD"));
  EXPECT_EQ(Bytes(lock.data(), 512, 512), Bytes(lock.data(), 0, 512));
  EXPECT_EQ(Bytes(lock.data(), 1024, 1024), Bytes(image, 1024, 1024));
  EXPECT_EQ(Bytes(lock.data(), 2048, 32), Cat(mark, mark));
  EXPECT_EQ(Bytes(lock.data(), 2080, 32), Bytes(image, 2080, 32));
  EXPECT_EQ(Bytes(OnChip(*bench, 0, 63, 1).data(), 0, 8),
            (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 5, 0x00, 14, 0x00}));
}

TEST(Gbbm2Pages2048Words, SetsAreBuiltButControlPagesAreNotServed) {
  Geometry g = GbbmSmall();
  g.main_words = 2048, g.spare_words = 64;
  SchemeBench bench(GbbmSetup(kId, g, {}));
  ASSERT_TRUE(bench.Initialize());
  // PowerUp has to pass here, as the refusal is expected only from Program.
  ASSERT_TRUE(bench.PowerUp());
  EXPECT_FALSE(bench.Program());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_CONFIG);
  EXPECT_EQ(bench.LastAbort()->message, "Under development.");
}

// 1024 blocks of 8 small pages, RBA 800..1023: room for more bad blocks than a map holds.
TEST(Gbbm2Capacity, AMapHolds127BlocksAndA128thFailsTheSocket) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 1024, g.pages_per_block = 8;
  const GbbmArea area{0, 800, 224, 50};
  std::vector<uint32_t> bad;
  // Blocks 100 to 227 are 128 in number and all lie in the unlocked part, which starts at 50. A
  // 512-byte map has room for (512 - 4) / 4 = 127 entries, so DUT 0, given all but the last block,
  // just fits, and DUT 1 is one over.
  for (uint32_t b = 100; b < 228; ++b) bad.push_back(b);
  for (sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    BenchSetup setup = GbbmSetup(kId, g, area, {{{bad.begin(), bad.end() - 1}, bad, {}, {}}});
    setup.report_policy = policy;
    SchemeBench bench(setup);
    ASSERT_TRUE(bench.Initialize());
    // The overflow is logged and reported under both policies; the policy decides whether PowerUp
    // still succeeds.
    EXPECT_EQ(bench.PowerUp(), policy == sim::ReportPolicy::kGoOn);
    EXPECT_EQ(bench.PowerUpRefused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "Map table is too small for 128 blocks on DUT2 \n"), 1u);
    ASSERT_EQ(bench.Host().FailReports().size(), 1u);
    // The log counts sockets from 1 and the mask from bit 0, so DUT2 and 0x02 both mean DUT 1 of
    // the setup.
    EXPECT_EQ(bench.Host().FailReports()[0].mask, 0x02);
    EXPECT_EQ(bench.Host().FailReports()[0].op, AlgorithmTypes::READ);
    // DUT 0's unlocked map is full to the sector's last byte; DUT 1 has no set.
    const PageAnswer map = PageGet(bench, 800, 4);
    ASSERT_EQ(map.mode, BadBlockMgr::DATA_MODE_SET);
    // The last entry is block 226. With the UPCBs on 800 and 801, block 100 takes 802, and 226
    // takes 802 + 126 = 928, which is offset 128.
    EXPECT_EQ(Bytes(map.For(0), 508, 4), (std::vector<uint8_t>{226, 0, 128, 0}));
    EXPECT_EQ(Bytes(map.For(1), 0, 528), Ff(528));
  }
}

TEST(Gbbm2Settings, RefusalsNameTheirSetting) {
  std::vector<GbbmRefusal> refusals = GbbmAreaRefusals();
  refusals.push_back({"missing OS start", {}, {{"OS: Start block", kDrop}}, ERR_RUNTIME, "Missing parameter: OS: Start block"});
  refusals.push_back(
      {"missing OS blocks", {}, {{"OS: Number of blocks", kDrop}}, ERR_RUNTIME, "Missing parameter: OS: Number of blocks"});
  ExpectGbbmRefusals(kId, GbbmSmall(), refusals);
  Geometry g256 = GbbmSmall();
  g256.main_words = 256, g256.spare_words = 8;
  // This case needs a bench of its own: 256-word pages pass Initialize and are refused in PowerUp,
  // while ExpectGbbmRefusals expects the abort in Initialize.
  SchemeBench bench(GbbmSetup(kId, g256, {}));
  ASSERT_TRUE(bench.Initialize());
  EXPECT_FALSE(bench.PowerUp());
  EXPECT_EQ(bench.LastAbort()->message, "Under development.");
}

}  // namespace
}  // namespace bbm_test
