// "Datalight FlashFX Pro 3.0": the reserved area at the top, the map pages with their
// parity-protected header, the map blocks and replacements per socket.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/BBMgr_Datalight_v3.h"

namespace bbm_test::monahans {
namespace {

// Runs the Datalight scheme on a simulated set of four sockets and checks the map pages it builds
// and where it sends each bad block. Start sets up a bench with bad blocks per DUT, then
// initialises and powers it up; Map, Entry and Translate read results that exist once power-up has
// passed. The map is read through the two block numbers just above the user blocks, which
// translate to real blocks near the top of the chip. Further tests call the parity, size-code and
// header-code helpers directly or provoke refusals.
constexpr uint32_t kId = 76;

class DatalightV3Test : public testing::Test {
 protected:
  // The ASSERT lines leave just this helper when they fail, so the calling test would still run
  // on. A test that expects power-up to fail therefore has to build its bench itself.
  void Start(const Geometry& g, std::array<std::vector<uint32_t>, 4> bad, uint32_t id = kId,
             std::map<std::string, uint32_t> settings = {}) {
    bench.emplace(RelocSetup(id, g, std::move(bad), std::move(settings)));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // The cast is unchecked: it needs a bench that is already filled and an id whose scheme derives
  // from DatalightMapScheme.
  DatalightMapScheme& Scheme() { return *static_cast<DatalightMapScheme*>(bench->Scheme()); }
  // DUT d's map page copy, as the engine gets it; entry k of its map (little-endian form).
  const uint8_t* Map(uint32_t dut, uint32_t copy) {
    const PageAnswer a = PageGet(*bench, Scheme().m_uba_blocks + copy, 0);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  // The map starts behind the 32-byte header with 4 bytes per entry, and entry k describes
  // physical block 1023 - k. Entry 3 is thus read at byte 44 and stands for block 1020. Le32 fits
  // a narrow chip's page; a wide chip's page has the bytes of each pair swapped.
  uint32_t Entry(uint32_t dut, uint32_t k) { return Le32(Map(dut, 0), 32 + 4 * k); }
  std::optional<SchemeBench> bench;
};

TEST_F(DatalightV3Test, AWideCleanChipsHeaderAndMapBlocks) {
  Start(Wide(Byte2K()), {});
  const uint8_t* p = Map(2, 0);
  // A 16-bit chip gets each word high byte first, while 32-bit fields keep their low word first.
  // Bytes 8 to 11 are therefore 0x800003E8: 1000 user blocks, six one bits, with bit 31 added to
  // make the count odd.
  EXPECT_EQ(Bytes(p, 0, 32), (std::vector<uint8_t>{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7, 0x03, 0xE8, 0x80,
                                                    0x00, 0x80, 0x11, 0x00, 0x00, 0x03, 0xE8, 0x80, 0x00, 0x80, 0x11,
                                                    0x08, 0x00, 0xFF, 0xFF, 0x80, 0x18, 0x80, 0x18, 0xFF, 0xFF}));
  // Two entries of 0x7FFFFFFF, for blocks 1023 and 1022, which hold the map itself. Everything
  // behind them stays 0xFF, the spare area included.
  EXPECT_EQ(Bytes(p, 32, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}));
  EXPECT_EQ(Bytes(p, 40, 2112 - 40), std::vector<uint8_t>(2112 - 40, 0xFF));
  const uint8_t* copy1 = Map(2, 1);
  // Bytes 14 and 15 tell the copies apart, 0x0000 in copy 0 and 0xFFFF in copy 1. From byte 16 on
  // the two pages must be identical.
  EXPECT_EQ(Bytes(copy1, 14, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(Bytes(copy1, 16, 2096), Bytes(p, 16, 2096));
  EXPECT_EQ(Translate(*bench, 1000), (std::array<uint32_t, 4>{1022, 1022, 1022, 1022}));
  EXPECT_EQ(Translate(*bench, 1001), (std::array<uint32_t, 4>{1023, 1023, 1023, 1023}));
  const PageAnswer blank = PageGet(*bench, 1001, 5);
  EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(Bytes(blank.For(0), 0, 2112), std::vector<uint8_t>(2112, 0xFF));
  // The two map blocks are programmed on top of the 1000 user blocks but are not counted for
  // reading.
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 1002u);
  EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), 1000u);
  // Spare words 0 and 2 carry the marks of a 16-bit chip.
  ASSERT_TRUE(bench->Scheme()->HasSpecialBBmark());
  const uint16_t* marks = bench->Scheme()->GetSpecialBBmark();
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(std::vector<uint16_t>(marks, marks + 7), (std::vector<uint16_t>{3, 0, 3, 0, 0, 0, 15}));
}

TEST_F(DatalightV3Test, ANarrowChipWritesTheHeaderLittleEndian) {
  Start(Byte2K(), {});
  EXPECT_EQ(Bytes(Map(0, 0), 0, 16), (std::vector<uint8_t>{0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xE8, 0x03,
                                                             0x00, 0x80, 0x11, 0x80, 0x00, 0x00}));
  EXPECT_EQ(Entry(0, 0), kMapOwn);
  EXPECT_EQ(Entry(0, 2), kMapFree);
  EXPECT_FALSE(bench->Scheme()->HasSpecialBBmark());
  EXPECT_EQ(bench->Scheme()->GetSpecialBBmark(), nullptr);
  // The size counts the spare area too: 1000 blocks of 64 pages of 2112 bytes give 135168000.
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Max user data size = 135168000 bytes"), 1u);
}

TEST_F(DatalightV3Test, ABadTopBlockMovesTheMapAndTheReplacements) {
  Start(Byte2K(), {{{}, {5, 9, 1023}, {}, {}}});
  EXPECT_EQ(Entry(1, 0), kMapBad);
  // With 1023 bad, the map pair moves down to 1022 and 1021, and the replacements follow at 1020
  // and 1019 in ascending order of the bad blocks.
  EXPECT_EQ(Entry(1, 1), kMapOwn);
  EXPECT_EQ(Entry(1, 2), kMapOwn);
  // Bit 31 is a plain flag in a map entry, not parity: 5 with its two one bits and 7 with its
  // three, in the next test, both get it.
  EXPECT_EQ(Entry(1, 3), 0x80000005u);
  EXPECT_EQ(Entry(1, 4), 0x80000009u);
  EXPECT_EQ(Entry(1, 5), kMapFree);
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{5, 1020, 5, 5}));
  EXPECT_EQ(Translate(*bench, 9), (std::array<uint32_t, 4>{9, 1019, 9, 9}));
  EXPECT_EQ(Translate(*bench, 1000), (std::array<uint32_t, 4>{1022, 1021, 1022, 1022}));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "RBA area bad blocks - Skt:1 Index:0"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Main Area bad blocks - Skt:1 Index:3"), 1u);
}

TEST_F(DatalightV3Test, ThePairSearchSkipsASingleFreeBlock) {
  // The map needs two neighbouring good blocks. Block 1022 is good but stands between the bad 1021
  // and 1023, so the pair goes to 1020 and 1019, and 1022 is still used as the replacement for
  // block 7.
  Start(Byte2K(), {{{7, 1021, 1023}, {}, {}, {}}});
  EXPECT_EQ(Entry(0, 0), kMapBad);
  EXPECT_EQ(Entry(0, 1), 0x80000007u);
  EXPECT_EQ(Entry(0, 2), kMapBad);
  EXPECT_EQ(Entry(0, 3), kMapOwn);
  EXPECT_EQ(Entry(0, 4), kMapOwn);
  EXPECT_EQ(Translate(*bench, 7)[0], 1022u);
  EXPECT_EQ(Translate(*bench, 1000)[0], 1019u);
}

TEST_F(DatalightV3Test, TooManyBadBlocksForTheReservedArea) {
  std::vector<uint32_t> bad;
  // The 24 reserved blocks less the map pair leave 22 replacements, so 23 bad blocks are one too
  // many. They run from 100 to 166, well inside the user area.
  for (uint32_t b = 0; b < 23; ++b) bad.push_back(100 + 3 * b);
  bench.emplace(RelocSetup(kId, Byte2K(), {{{}, {}, {}, bad}}, {}));
  ASSERT_TRUE(bench->Initialize());
  EXPECT_FALSE(bench->PowerUp());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench->LastAbort()->message, "BlockMapGenerate found too many blocks!\n");
  // The log counts DUTs from 1 here, so index 3 appears as DUT4, whereas the Skt numbers of the
  // bad-block lines count from 0. The failure mask has bit 3 set.
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Reserved block array too small, need:23 blocks on DUT4 \n"), 1u);
  ASSERT_EQ(bench->Host().FailReports().size(), 1u);
  EXPECT_EQ(bench->Host().FailReports()[0].mask, 0x08);
}

TEST_F(DatalightV3Test, APageZeroBeyondTheMapBlocksIsAnAssertion) {
  Start(Byte2K(), {});
  // Blocks 1000 and 1001 are map copies 0 and 1; 1002 would be copy 2, the first value the
  // assertion rejects.
  const auto abort = PageAbort(*bench, 1002, 0);
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ASSERT);
  EXPECT_EQ(abort->message, "assert failed: bmp_copy<2 && bmp_copy>=0");
  const auto parity = bench->Host().RunOperation(sim::kHostOpNone, [&] {
    uint16_t field = 0;
    // A 16-bit field has bits 0 to 15, so location 16 is refused. RunOperation catches the abort
    // so the test can look at it.
    Scheme().InsertParityBit(field, 1, 16);
  });
  ASSERT_TRUE(parity.failed);
  EXPECT_EQ(parity.abort->message, "parity bit location invalid");
}

TEST(DatalightBMPv3, BlockSizeCodesAndParity) {
  EXPECT_EQ(DatalightBlockSizeCode(16384), 16384u);
  // From 128 KB to 2 MB the powers of two tried here are stored as their exponent, 17 and 21. 16
  // KB, 4 MB and a size that is no power of two are stored as the plain byte count.
  EXPECT_EQ(DatalightBlockSizeCode(131072), 17u);
  EXPECT_EQ(DatalightBlockSizeCode(1u << 21), 21u);
  EXPECT_EQ(DatalightBlockSizeCode(1u << 22), 1u << 22);
  EXPECT_EQ(DatalightBlockSizeCode(3u << 15), 3u << 15);
  // A 16 KB block: one bit set, so no parity bit; 128 KB: 17 gets bit 15.
  for (const auto& [bytes, stored] : {std::pair{16384u, 0x4000u}, std::pair{131072u, 0x8011u}}) {
    BenchHost host;
    BadBlockMgr::BB_SCHEME_PARAMS params = Byte2K().Params(&host.Host());
    BadBlockMgr* s = BBMgrDatalight_v3::Construct(&params);
    uint32_t code = DatalightBlockSizeCode(bytes);
    // The second argument is the parity wanted, 1 for an odd and 0 for an even number of one bits.
    // 17 has two, so bit 15 makes it 0x8011; 0x7 has three, so an even result needs bit 31.
    static_cast<BBMgrDatalight_v3*>(s)->InsertParityBit(code, 1, 15);
    EXPECT_EQ(code, stored);
    uint32_t even = 0x7;
    static_cast<BBMgrDatalight_v3*>(s)->InsertParityBit(even, 0, 31);
    EXPECT_EQ(even, 0x80000007u);
    s->DeleteObj();
  }
}

TEST(DatalightBMPv3, HeaderCodeKnownAnswers) {
  std::vector<uint8_t> piece(512, 0xFF);
  // The code is stored inverted. An even number of ones makes each parity zero, so 0xFF bytes and
  // zero bytes both give 0xFFFFFFFF.
  EXPECT_EQ(DclEcc(piece.data(), 512), 0xFFFFFFFFu);
  piece.assign(512, 0);
  EXPECT_EQ(DclEcc(piece.data(), 512), 0xFFFFFFFFu);
  piece[0] = 0x01;
  EXPECT_EQ(DclEcc(piece.data(), 512), 0xAAAAAAAAu);
  // A lone odd byte at index 511: inverted, its parity clears the line bits of the side
  // it is on (index bits 0-8 set, 9-12 clear).
  piece.assign(512, 0);
  piece[0x1FF] = 0x80;
  const uint32_t e = DclEcc(piece.data(), 512);
  EXPECT_EQ(e & 0x3F, 0x3Fu ^ 0x2Au);  // CP1, CP3, CP5 inverted
  for (unsigned k = 0; k < 13; ++k) {
    // Bit 6 + 2k covers the bytes whose index has bit k clear, bit 7 + 2k those with it set. The
    // odd byte turns one of the two to 0 after the inversion.
    EXPECT_EQ(e >> (6 + 2 * k) & 1u, k < 9 ? 1u : 0u) << k;
    EXPECT_EQ(e >> (7 + 2 * k) & 1u, k < 9 ? 0u : 1u) << k;
  }
}

TEST(DatalightV3Refusals, ImageLargerThanTheChip) {
  Geometry g = Byte2K();
  // One block more than the 1024 of the chip is enough to be refused.
  g.img_blocks = 1025;
  ExpectRefusals(kId, {{"image larger", g, {}, {}, "Initialize", ERR_RUNTIME, "Image blks exceed device blks"}},
                 {"clean", Byte2K(), {}, {}, "", 0, nullptr}, {"BBMgrDatalight_v3: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
