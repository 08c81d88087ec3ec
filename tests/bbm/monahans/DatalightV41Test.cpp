// "Datalight FlashFX Pro 4.1" and "FlashFX Pro 4.1 with OMAP": what they add to the map
// pages' spare area, and the OMAP scheme's on-chip ECC states.
#include <gtest/gtest.h>

#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/DatalightBMPv3.h"

namespace bbm_test::monahans {
namespace {

// Checks the spare area that schemes 210 and 212 write behind the map page, on chips without bad
// blocks. Start builds a bench, Map fetches page 0 of block 1000 or 1001, and LittleEndian and
// Code recompute from that page the bytes that Spare is compared with. Several tests call Start
// again with other settings; this replaces the bench, so pages are fetched anew after each Start.
class DatalightV41Test : public testing::Test {
 protected:
  void Start(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings = {}) {
    bench.emplace(RelocSetup(id, g, {}, std::move(settings)));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // DUT d's map page copy, and the same in its little-endian form.
  const uint8_t* Map(uint32_t copy, uint32_t dut = 1) {
    const PageAnswer a = PageGet(*bench, 1000 + copy, 0);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  // Returns a copy, so the page held by the bench stays as it was. On a 16-bit chip the bytes of
  // each pair are swapped, because the code is computed over the little-endian form.
  std::vector<uint8_t> LittleEndian(const uint8_t* page) {
    std::vector<uint8_t> v(page, page + 2112);
    if (bench->Setup().geometry.bus_width == 16)
      for (uint32_t i = 0; i < v.size(); i += 2) std::swap(v[i], v[i + 1]);
    return v;
  }
  // The 3 code bytes of piece n of a little-endian page.
  static std::vector<uint8_t> Code(const std::vector<uint8_t>& le, uint32_t n) {
    // The stored order is bits 14 to 21, then bits 6 to 13, then the six lowest bits moved up by
    // two with the free bits set to 1. A code of 0xAAAAAAAA becomes AA AA AB, and an erased piece
    // stays FF FF FF.
    const uint32_t e = DclEcc(le.data() + 512 * n, 512);
    return {static_cast<uint8_t>(e >> 14), static_cast<uint8_t>(e >> 6), static_cast<uint8_t>(e << 2 | 3)};
  }
  std::vector<uint8_t> Spare(const uint8_t* page) { return Bytes(page, 2048, 64); }
  std::optional<SchemeBench> bench;
};

TEST_F(DatalightV41Test, DefaultsPutOneCodeTwiceAndTheStatusByte) {
  Start(210, Byte2K());
  // The code depends on the page's own bytes, so it is worked out for each map copy rather than
  // reused.
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const std::vector<uint8_t> le = LittleEndian(Map(copy));
    std::vector<uint8_t> expected(64, 0xFF);
    expected[7] = 0x0F;
    const std::vector<uint8_t> c = Code(le, 0);
    std::copy(c.begin(), c.end(), expected.begin() + 8);
    // The positions 8 and 12 are 4 bytes apart, which is room for one 3-byte code. Just the first
    // 512-byte piece is covered, and bytes 11 and 15 stay 0xFF.
    std::copy(c.begin(), c.end(), expected.begin() + 12);
    EXPECT_EQ(Spare(Map(copy)), expected) << copy;
  }
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Two copies of ECC result stored from #12 and #8 of spare area, 0 based."), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Block Status is stored at #7th byte of spare area, 0 based. will be updated"), 1u);
  // Pages 1 and up of the map blocks, and the image's pages, stay as scheme 76 has them.
  EXPECT_EQ(Bytes(PageGet(*bench, 1000, 1).For(0), 0, 2112), std::vector<uint8_t>(2112, 0xFF));
  EXPECT_EQ(PageGet(*bench, 0, 3).For(2), ImagePage(*bench, 0, 3));
}

TEST_F(DatalightV41Test, AWideChipComputesOverTheLittleEndianForm) {
  Start(210, Wide(Byte2K()));
  const uint8_t* p = Map(0);
  const std::vector<uint8_t> c = Code(LittleEndian(p), 0);
  // The code bytes are swapped in pairs with the rest of the page, but the status byte is not: it
  // stays at raw byte 7 and does not move to 6. Little-endian bytes 8 to 11, c0 c1 c2 FF, appear
  // as c1 c0 FF c2.
  EXPECT_EQ(Bytes(p, 2048 + 7, 9), (std::vector<uint8_t>{0x0F, c[1], c[0], 0xFF, c[2], c[1], c[0], 0xFF, c[2]}));
}

TEST_F(DatalightV41Test, TheCopiesDistanceDecidesHowManyPiecesGetACode) {
  // Positions 8 and 32 are 24 bytes apart, so the four codes of a 2048-byte page, 12 bytes in
  // total, fit in each copy.
  Start(210, Byte2K(), {{"ECC1 store from", 32}, {"ECC2 store from", 8}});
  std::vector<uint8_t> le = LittleEndian(Map(1));
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(Bytes(le.data(), 2048 + 32 + 3 * n, 3), Code(le, n)) << n;
    EXPECT_EQ(Bytes(le.data(), 2048 + 8 + 3 * n, 3), Code(le, n)) << n;
  }
  EXPECT_EQ(le[2048 + 7], 0x0F);
  // The lower copy fills bytes 8 to 19; the byte after it must be untouched.
  EXPECT_EQ(le[2048 + 20], 0xFF);
  // Three bytes from 62 would run past byte 63, so the setting is dropped and the code is found at
  // the default position 12.
  Start(210, Byte2K(), {{"ECC1 store from", 62}});
  EXPECT_EQ(Bytes(Map(0), 2048 + 12, 3), Code(LittleEndian(Map(0)), 0));
  // Equal positions leave a distance of 0 and hence no room for any code. The status byte does not
  // depend on this and is still written.
  Start(210, Byte2K(), {{"ECC1 store from", 8}, {"ECC2 store from", 8}});
  std::vector<uint8_t> status_only(64, 0xFF);
  status_only[7] = 0x0F;
  EXPECT_EQ(Spare(Map(0)), status_only);
}

TEST_F(DatalightV41Test, HardwareEccAndNoHeaderEcc) {
  Start(210, Byte2K(), {{"Hardware ECC", 1}});
  std::vector<uint8_t> expected(64, 0xFF);
  // With hardware ECC no software codes are stored, and the mark goes to byte 3 instead of 7.
  // Turning the header ECC off as well leaves the whole spare area erased.
  expected[3] = 0x0F;
  EXPECT_EQ(Spare(Map(0)), expected);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "HW ECC will be used for the header."), 1u);
  Start(210, Byte2K(), {{"Hardware ECC", 1}, {"FlashFX: Header ECC", 0}});
  EXPECT_EQ(Spare(Map(0)), std::vector<uint8_t>(64, 0xFF));
  // The spare area ends at byte 63, so position 64 switches the status byte off, and its log line
  // with it.
  Start(210, Byte2K(), {{"Block Status Position", 64}});
  EXPECT_EQ(Map(0)[2048 + 7], 0xFF);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Block Status is stored at #64th byte of spare area, 0 based. will be updated"), 0u);
}

TEST_F(DatalightV41Test, OmapZeroesSpareByteThreeAndSetsOnChipEcc) {
  Start(212, Byte2K());
  std::vector<uint8_t> expected(64, 0xFF);
  expected[3] = 0x00;
  EXPECT_EQ(Spare(Map(0)), expected);
  // By default the first four blocks answer 0 and later ones 0x0F, the two map blocks included.
  // With a block count of 0, as set below, block 0 answers 0x0F too.
  for (int b : {0, 3, 4, 999, 1000, 1001}) EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(b), b < 4 ? 0 : 0x0F) << b;
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "OMAP ECC result store from #2 byte of spare area, 0 based.\n"), 1u);
  Start(212, Wide(Byte2K()), {{"OMAP ECC Block Cnt", 0}, {"ECC store from", 52}});
  // The zero byte is swapped within its pair on a 16-bit chip, from 3 to 2. Position 52 is over
  // the limit of 51, so the default position still holds.
  expected[3] = 0xFF, expected[2] = 0x00;
  EXPECT_EQ(Spare(Map(1)), expected);
  EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(0), 0x0F);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "WARNNING! The value 52 of [ECC store from] is invalid, max #51 allowed\n"), 1u);
  Start(212, Byte2K(), {{"ECC store from", 51}});
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "OMAP ECC result store from #51 byte of spare area, 0 based.\n"), 1u);
}

TEST(DatalightV41Traces, ConstructAndDestruct) {
  ExpectRefusals(210, {}, {"clean", Byte2K(), {}, {}, "", 0, nullptr},
                 {"BBMgrDatalight_v41 construct\n", "BBMgrDatalight_v41 Initialize()\n",
                  "BBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: dtor\nBadBlockMgr: dtor\n"});
  // The destructor trace goes from the OMAP class straight to the v3 class with no v41 line
  // between, so a change to the v41 class does not reach scheme 212 by inheritance.
  ExpectRefusals(212, {}, {"clean", Byte2K(), {}, {}, "", 0, nullptr},
                 {"BBMgrDatalight_v41_OMAP construct\n", "BBMgrDatalight_v41_OMAP Initialize()\n",
                  "BBMgrDatalight_v41_OMAP Destruct()\nBBMgrDatalight_v3: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
