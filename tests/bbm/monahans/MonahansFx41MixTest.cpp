// "Monahans_FX41_MIX": the two sub-schemes it builds through the registry, the block
// numbers between the chip and the FlashFX part, the map blocks' stamp.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/BBMgr_Monahans_FX41_MIX.h"
#include "schemes/monahans/DatalightBMPv3.h"

namespace bbm_test::monahans {
namespace {

// Checks a scheme that splits one chip between a Monahans part in front and a FlashFX part behind
// it, with the Monahans replacements at the end. On the 1024-block chip these are blocks 0 to 5, 6
// to 1018 and 1019 to 1023. Chip block numbers less 6 give FlashFX numbers, and what the FlashFX
// scheme returns is moved up by 6 again. Start builds and powers up the scheme; the tests then
// compare its answers with the state of the two sub-schemes it owns.
constexpr uint32_t kId = 236;

class MixTest : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, std::map<std::string, uint32_t> settings = {
                                                           {"MON: Number of Reserved blocks", 5}}) {
    bench.emplace(RelocSetup(kId, Byte2K(), std::move(bad), std::move(settings)));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // The unchecked cast gives access to the two sub-schemes, so the bench must have been started
  // with this scheme's id.
  BBMgr_Monahans_FX41_MIX& Scheme() { return *static_cast<BBMgr_Monahans_FX41_MIX*>(bench->Scheme()); }
  std::optional<SchemeBench> bench;
};

TEST_F(MixTest, TheChipsThreeParts) {
  Start({});
  EXPECT_EQ(Scheme().m_dwMonBlocks, 6u);
  EXPECT_EQ(Scheme().m_dwMonRsvBlocks, 5u);
  // 1024 blocks less the 6 in front and the 5 at the end leave 1013.
  EXPECT_EQ(Scheme().m_FX41BBM_p->m_dev_blocks, 1013u);
  EXPECT_EQ(Scheme().m_FX41BBM_p->NumBlocksProgGet(), 992u);
  // The 6 Monahans blocks and the 992 FlashFX blocks, its two map blocks included, give the
  // numbers 0 to 997.
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 998u);
  // The replacement blocks are not selected under their own numbers. The map blocks are, as 996
  // and 997, since they have to be programmed.
  for (uint32_t b = 1019; b < 1024; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  EXPECT_TRUE(bench->Host().Selected(1, 996));
  EXPECT_TRUE(bench->Host().Selected(1, 997));
  // The FlashFX map blocks: its last two reserved blocks, moved up by the Monahans area.
  EXPECT_EQ(Translate(*bench, 996), (std::array<uint32_t, 4>{1017, 1017, 1017, 1017}));
  EXPECT_EQ(Translate(*bench, 997)[2], 1018u);
  EXPECT_EQ(Translate(*bench, 50)[1], 50u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Bad blocking scheme = Monahans BBM"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Bad blocking scheme = Datalight FlashFX Pro 4.1"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(),
                       "Monahans Managed Area takes #6 blocks(in the front of the chip) and reserved #5 blocks for "
                       "BB(at the end of the chip)\n"),
            1u);
  // The shared pointer must name the outer scheme even though two more schemes were built during
  // its setup.
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, bench->Scheme());
}

TEST_F(MixTest, EachPartRelocatesItsOwnBadBlocks) {
  Start({{{}, {3, 100}, {}, {}}});
  // Block 3 lies in the Monahans part and takes that pool's top block.
  EXPECT_EQ(Translate(*bench, 3), (std::array<uint32_t, 4>{3, 1023, 3, 3}));
  // FlashFX block 94: its map on FlashFX 1011 and 1012, the replacement 1010 = chip 1016.
  EXPECT_EQ(Translate(*bench, 100), (std::array<uint32_t, 4>{100, 1016, 100, 100}));
  EXPECT_EQ(Scheme().m_FX41BBM_p->m_bad_blk_cnt[1], 1u);
  // The Monahans scheme counts both bad blocks because it sees the whole chip; the FlashFX scheme
  // counts the one in its own part.
  EXPECT_EQ(Scheme().m_MonahansBBM_p->m_bad_blk_cnt[1], 2u);
  const PageAnswer table = PageGet(*bench, 0, 63);
  // From byte 4 on the table holds little-endian pairs of bad block and replacement: 3 with 1023
  // and 100 with 1022. The table lists 1022 for block 100, although the translation above sends
  // that block to 1016.
  EXPECT_EQ(Bytes(table.For(1), 0, 12),
            (std::vector<uint8_t>{0x4E, 0x52, 0x02, 0x00, 0x03, 0x00, 0xFF, 0x03, 0x64, 0x00, 0xFE, 0x03}));
}

TEST_F(MixTest, MapPagesCarryTheStampAndTheirBlocksLaterPagesTheImage) {
  Start({});
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const PageAnswer map = PageGet(*bench, 996 + copy, 0, 996 + copy);
    ASSERT_EQ(map.mode, BadBlockMgr::DATA_MODE_SET);
    EXPECT_EQ(Bytes(map.For(0), 0, 4), (std::vector<uint8_t>{0xDB, 0xC0, 0x95, 0x77}));
    // The stamp is put on after the FlashFX scheme has filled the page, so it replaces the 0x0F
    // that scheme 210 writes at spare byte 7.
    EXPECT_EQ(Bytes(map.For(3), 2048, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB}));
    // The FlashFX status byte at 7 lies under the stamp, its two code copies behind it.
    EXPECT_EQ(Bytes(map.For(0), 2048 + 8, 3), Bytes(map.For(0), 2048 + 12, 3));
  }
  // Scheme 210 on its own answers 0xFF for the later pages of a map block; here page 1 carries
  // image data, from block 0 of the image.
  EXPECT_EQ(PageGet(*bench, 996, 1, 996).For(2), ImagePage(*bench, 0, 1));
}

TEST_F(MixTest, OnChipEccAndRanges) {
  Start({});
  // The answer changes at the border of the two parts: 5 is the last Monahans block and 6 the
  // first FlashFX block.
  for (int b : {0, 5, 6, 997}) EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(b), b < 6 ? 0 : 0x0F) << b;
  // 998 is the first number behind the blocks to program.
  const auto abort = PageAbort(*bench, 998, 0);
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ADDRESS);
  const auto over = bench->Host().RunOperation(sim::kHostOpNone, [&] {
    uint32_t phys[4];
    // 1019 is the first of the Monahans replacement blocks, which cannot be addressed directly.
    bench->Scheme()->BlockNumTranslate(1019, phys);
  });
  ASSERT_TRUE(over.failed);
  EXPECT_EQ(over.abort->message, "BlockNumTranslate() blk over range!");
}

TEST(MixRefusals, APowerUpAfterARefusedInitializeIsRefusedToo) {
  BenchSetup s = RelocSetup(kId, Byte2K(), {{{}, {3}, {}, {}}}, {});
  SchemeBench bench(s);
  EXPECT_FALSE(bench.Initialize());  // scheme 108 misses its pool setting; 210 is never initialised
  // The scheme object outlives the refused Initialize, so a later PowerUp does reach it and has to
  // be stopped by its own check.
  ASSERT_NE(bench.Scheme(), nullptr);
  EXPECT_FALSE(bench.PowerUp());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_ASSERT);
  EXPECT_EQ(bench.LastAbort()->message, "not intialized");
}

TEST(MixRefusals, GeometryAndTheSubSchemesSettings) {
  Geometry small = Byte512();
  // In the last row 1019 Monahans blocks and 5 reserved ones use up the 1024 blocks, leaving none
  // for FlashFX. The clean trace shows the order of destruction: the outer destructor, the
  // Monahans scheme, the FlashFX scheme, and at last the outer scheme's base class.
  ExpectRefusals(kId,
                 {{"small pages", small, {{"MON: Number of Reserved blocks", 5}}, {}, "Initialize", ERR_RUNTIME,
                   "Only 2048 page devices supportted by this BBM now"},
                  {"scheme 108's pool setting", Byte2K(), {}, {}, "Initialize", ERR_RUNTIME,
                   "Missed Special Feature 'MON: Number of Reserved blocks'"},
                  {"no FlashFX part", Byte2K(), {{"MON: Number of Reserved blocks", 5}, {"MONFX41_MIX: Monahans blocks", 1019}},
                   {}, "Initialize", ERR_RUNTIME, "FX41 not contructed"}},
                 {"clean", Byte2K(), {{"MON: Number of Reserved blocks", 5}}, {}, "", 0, nullptr},
                 {"BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #1Byte\n",
                  "BBMgr_Monahans_FX41_MIX: dtor\nBBMgr_Monahans: dtor\nBadBlockMgr: dtor\nBBMgrDatalight_v41 "
                  "Destruct()\nBBMgrDatalight_v3: dtor\nBadBlockMgr: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
