// The relocation-table schemes with other spare-area codes (201, 230, 233, 248) and the
// boot-ROM scheme with its RBA (225): each one's code in the table page, its on-chip ECC
// states, its settings and the RBA's directions.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/BBMgr_BootRom.h"
#include "schemes/monahans/BBMgr_Monahans_AtmelECC.h"
#include "schemes/monahans/BootRomBch.h"
#include "schemes/monahans/MonahansECC6.h"

namespace bbm_test::monahans {
namespace {

const std::map<std::string, uint32_t> kPoolEcc = {{"MON: Number of Reserved blocks", 16}, {"Spare area", 1}};

std::map<std::string, uint32_t> With(std::map<std::string, uint32_t> s, const std::string& name, uint32_t v) {
  s[name] = v;
  return s;
}

// The 3-byte code of 256 bytes from its definition.
std::array<uint8_t, 3> Code256Reference(const uint8_t* d) {
  // Gives 1 for an odd number of set bits.
  const auto parity = [](uint32_t v) { return static_cast<uint32_t>(__builtin_popcount(v) & 1); };
  // x gathers the XOR of all bytes for the column parities. lp[n][v] is the parity of those bytes
  // whose index has the value v in bit n.
  uint32_t x = 0, lp[8][2] = {};
  for (uint32_t i = 0; i < 256; ++i) {
    x ^= d[i];
    for (uint32_t n = 0; n < 8; ++n) lp[n][i >> n & 1u] ^= parity(d[i]);
  }
  uint32_t b0 = 0, b1 = 0;
  // Index bits 0 to 3 fill one byte and bits 4 to 7 the other, with the parity for value 0 in the
  // lower bit of each pair.
  for (uint32_t n = 0; n < 4; ++n) b1 |= lp[n][0] << (2 * n) | lp[n][1] << (2 * n + 1);
  for (uint32_t n = 4; n < 8; ++n) b0 |= lp[n][0] << (2 * (n - 4)) | lp[n][1] << (2 * (n - 4) + 1);
  const uint32_t masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  uint32_t b2 = 0;
  // The six column parities start at bit 2. Bits 0 and 1 stay clear, so they read as 1 once
  // inverted.
  for (uint32_t c = 0; c < 6; ++c) b2 |= parity(x & masks[c]) << (2 + c);
  return {static_cast<uint8_t>(~b0), static_cast<uint8_t>(~b1), static_cast<uint8_t>(~b2)};
}

std::vector<uint8_t> AtmelCode(const std::vector<uint8_t>& sector) {
  std::vector<uint8_t> c(6);
  ECC_Monahans_2_3BByte(sector.data(), c.data());
  return c;
}

TEST(AtmelCode, KnownAnswersAndReference) {
  EXPECT_EQ(AtmelCode(std::vector<uint8_t>(512, 0)), std::vector<uint8_t>(6, 0xFF));
  // 256 bytes of FF cancel out: each byte has even parity and their XOR is 0. The inverted code is
  // therefore FF throughout, the same as for zeros.
  EXPECT_EQ(AtmelCode(std::vector<uint8_t>(512, 0xFF)), std::vector<uint8_t>(6, 0xFF));
  std::vector<uint8_t> one(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(AtmelCode(one), (std::vector<uint8_t>{0xAA, 0xA9, 0xAB, 0xFF, 0xFF, 0xFF}));
  std::vector<uint8_t> d(256);
  // The i >> 5 term breaks the regular step of i x 151 every 32 bytes, so the data is not a plain
  // arithmetic sequence.
  for (uint32_t i = 0; i < 256; ++i) d[i] = static_cast<uint8_t>(i * 151 + 7 * (i >> 5));
  std::array<uint8_t, 3> got{};
  Compute256(d.data(), got.data());
  EXPECT_EQ(got, Code256Reference(d.data()));
}

class MonahansVariantTest : public testing::Test {
 protected:
  // Works as the fixture's start in the other test file, but the scheme id varies and the bad
  // lists default to none.
  void Start(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings,
             std::array<std::vector<uint32_t>, 4> bad = {}) {
    bench.emplace(RelocSetup(id, g, std::move(bad), std::move(settings)));
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  const uint8_t* TablePage(uint32_t dut = 0) {
    const PageAnswer a = PageGet(*bench, 0, bench->Setup().geometry.pages_per_block - 1);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  // The image's version of the page that TablePage returns, for telling what the scheme changed
  // from what it kept.
  const uint8_t* Image() { return ImagePage(*bench, 0, bench->Setup().geometry.pages_per_block - 1); }
  std::optional<SchemeBench> bench;
};

TEST_F(MonahansVariantTest, AtmelCodesInEachByteOrder) {
  struct Case {
    Geometry g;
    uint32_t swap;
    bool exchanged;
  };
  // Code bytes are exchanged in pairs only on the 16-bit bus with the swap setting at 0. Setting
  // it to 1 gives the x8 order on x16 as well.
  for (const Case& c : {Case{Imx2K(32), 0, false}, Case{Wide(Imx2K(32)), 0, true}, Case{Wide(Imx2K(32)), 1, false}}) {
    SCOPED_TRACE(testing::Message() << "bus " << int{c.g.bus_width} << " swap " << c.swap);
    Start(201, c.g, With(kPoolEcc, "ECC Byte Swap Enable", c.swap), {{{}, {4}, {}, {}}});
    const uint8_t* p = TablePage(1);
    for (uint32_t j = 0; j < 4; ++j) {
      // The code is worked out from the page as delivered, so it must cover the table written into
      // the first sector and not the image's old bytes. Sector j has its 6 bytes at 2088 + 6j, and
      // the fourth ends at 2112.
      std::vector<uint8_t> code = AtmelCode(std::vector<uint8_t>(p + 512 * j, p + 512 * (j + 1)));
      if (c.exchanged)
        for (uint32_t b = 0; b < 6; b += 2) std::swap(code[b], code[b + 1]);
      EXPECT_EQ(Bytes(p, 2048 + 40 + 6 * j, 6), code) << j;
    }
    EXPECT_EQ(Bytes(p, 2048, 40), Bytes(Image(), 2048, 40));
  }
}

TEST_F(MonahansVariantTest, InternalEccLeavesTheChipsFieldsErased) {
  Start(230, Imx2K(32), kPoolEcc);
  const uint8_t* p = TablePage();
  for (uint32_t j = 0; j < 4; ++j) {
    // Each 512-byte sector has 16 spare bytes: the first 8 keep the image's content, and the last
    // 8 are left FF for the chip to fill.
    EXPECT_EQ(Bytes(p, 2048 + 16 * j, 8), Bytes(Image(), 2048 + 16 * j, 8)) << j;
    EXPECT_EQ(Bytes(p, 2048 + 16 * j + 8, 8), std::vector<uint8_t>(8, 0xFF)) << j;
  }
  for (int b : {0, 1, 47}) EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(b), 0x0F);
  // Without the spare area setting nothing is erased, and the whole spare area stays the image's.
  Start(230, Imx2K(32), {{"MON: Number of Reserved blocks", 16}});
  EXPECT_EQ(Bytes(TablePage(), 2048, 64), Bytes(Image(), 2048, 64));
}

TEST_F(MonahansVariantTest, InternalEccV2FollowsTheOmapCount) {
  Start(233, Imx2K(32), kPoolEcc);
  // With no count set, block 0 alone is expected to run without on-chip ECC, so its table page
  // carries the computed code instead.
  EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(0), 0);
  EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(1), 0x0F);
  std::vector<uint8_t> expected(TablePage(), TablePage() + 2112);
  MonahansECC6Store(expected.data(), 2048, 64, 1);
  // Storing the code again over a copy of the page must change nothing, which shows that it was
  // already in place.
  EXPECT_EQ(Bytes(TablePage(), 2048, 64), Bytes(expected.data(), 2048, 64));
  // Both 0 and FFFFFFFF mean that no block is exempt: block 0 then has on-chip ECC too, and its
  // fields are left FF.
  for (const uint32_t count : {0u, 0xFFFFFFFFu}) {
    Start(233, Imx2K(32), With(kPoolEcc, "OMAP ECC Block Cnt", count));
    EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(0), 0x0F);
    EXPECT_EQ(Bytes(TablePage(), 2048 + 8, 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(Bytes(TablePage(), 2048 + 32, 8), Bytes(Image(), 2048 + 32, 8));
  }
  // The count is exclusive: 10 covers blocks 0 to 9, and block 10 is the first with on-chip ECC.
  Start(233, Imx2K(32), With(kPoolEcc, "OMAP ECC Block Cnt", 10));
  EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(9), 0);
  EXPECT_EQ(bench->Scheme()->QueryExpOnChipECCState(10), 0x0F);
}

TEST_F(MonahansVariantTest, BchParityOfTheTablePage) {
  for (const Geometry& g : {Imx2K(32), Wide(Imx2K(32))}) {
    const bool wide = g.bus_width == 16;
    SCOPED_TRACE(wide ? "x16" : "x8");
    Start(248, g, kPoolEcc, {{{9}, {}, {}, {}}});
    const uint8_t* p = TablePage();
    // On x16 the code is taken over the bytes with each pair exchanged, so a copy is swapped
    // before the calculation.
    std::vector<uint8_t> covered(p, p + 2112);
    if (wide)
      for (uint32_t i = 0; i < covered.size(); i += 2) std::swap(covered[i], covered[i + 1]);
    uint8_t ecc[30];
    CalBootRomEcc(covered.data(), ecc);
    // The 30 parity bytes are stored last one first: ecc[29] lands at 2080 on x8 and, since i ^ 1
    // exchanges neighbours, at 2081 on x16.
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(p[2048 + 32 + (wide ? i ^ 1u : i)], ecc[29 - i]) << i;
    // 32 + 30 = 62, so the last two spare bytes are not part of the code and keep the image's
    // content.
    EXPECT_EQ(Bytes(p, 2048 + 62, 2), Bytes(Image(), 2048 + 62, 2));
    EXPECT_EQ(Bytes(p, 2048, 32), Bytes(Image(), 2048, 32));
  }
}

TEST_F(MonahansVariantTest, BootRomTakesItsDefaultsFromTheChip) {
  {
    // The scheme is built directly, without a bench, so its defaults can be read before any
    // setting is applied. For 1024 blocks they are 20 reserved blocks starting at 1024 - 20 =
    // 1004.
    BenchHost host;
    BadBlockMgr::BB_SCHEME_PARAMS params = Byte2K().Params(&host.Host());
    BadBlockMgr* s = BBMgr_BootRom::Construct(&params);
    EXPECT_EQ(static_cast<BBMgr_BootRom*>(s)->m_dwRsvBlocks, 20u);
    EXPECT_EQ(static_cast<BBMgr_BootRom*>(s)->m_dwRsvAreaStart, 1004u);
    // Construct hands out a raw pointer, so the object has to be released here, while its host
    // still exists.
    s->DeleteObj();
  }
  // The setting of 16 replaces the default of 20, and the deselected range shrinks to 1008 and up.
  Start(225, Byte2K(), {{"RBA area: Number of blocks", 16}}, {{{5}, {}, {}, {}}});
  EXPECT_TRUE(bench->Host().Selected(1, 0));
  for (uint32_t b = 1008; b < 1024; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  EXPECT_EQ(Translate(*bench, 5)[0], 1023u);
}

TEST_F(MonahansVariantTest, BootRomUpwardFromTheRbaStart) {
  // Direction 2 searches upward. Block 1008 is bad itself, so block 5 goes to 1009 (F1 03), while
  // 1008 (F0 03) lies in the area and is listed with FF FF.
  const std::map<std::string, uint32_t> up = {
      {"RBA area: Number of blocks", 16}, {"RBA area: Start block", 1008}, {"Reserved block direction", 2}};
  Start(225, Byte2K(), up, {{{5, 1008}, {}, {}, {}}});
  EXPECT_EQ(Bytes(TablePage(), 0, 12),
            (std::vector<uint8_t>{0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xF1, 0x03, 0xF0, 0x03, 0xFF, 0xFF}));
  EXPECT_EQ(Translate(*bench, 5)[0], 1009u);
  // A start whose RBA would pass the chip: the start is taken, the end stays the chip's.
  Start(225, Byte2K(), With(up, "RBA area: Start block", 1010), {{{5}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 5)[0], 1010u);
  Start(225, Byte2K(), With(With(up, "RBA area: Start block", 1010), "Reserved block direction", 1), {{{5}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 5)[0], 1023u);
  // A start inside the chip moves the end down with it.
  Start(225, Byte2K(), {{"RBA area: Number of blocks", 16}, {"RBA area: Start block", 900}}, {{{5}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 5)[0], 915u);
}

TEST_F(MonahansVariantTest, BootRomAlwaysCodesTheTablePageAsItIs) {
  Start(225, Wide(Byte2K()), {{"RBA area: Number of blocks", 16}});
  const uint8_t* p = TablePage(3);
  uint8_t ecc[30];
  // Unlike scheme 248, the x16 page goes into the calculation without exchanging its bytes. Only
  // the places of the stored parity bytes are exchanged.
  CalBootRomEcc(p, ecc);
  for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(p[2048 + 32 + (i ^ 1u)], ecc[29 - i]) << i;
  // The 23 pages before the table page, 40 to 62, keep the image here.
  for (uint32_t pg = 40; pg < 63; ++pg) EXPECT_EQ(PageGet(*bench, 0, pg).For(0), ImagePage(*bench, 0, pg)) << pg;
}

TEST(MonahansVariantRefusals, SettingsGeometryAndTraces) {
  Geometry small = Imx2K(32);
  small.main_words = 1024;
  // The RBA size meets the same limits as the pool size of the other schemes: 1025 is one more
  // than the chip's blocks, and 511 entries need 4 + 4 x 511 = 2048 bytes, which fills the main
  // area and is refused.
  ExpectRefusals(225,
                 {{"no RBA size", Byte2K(), {}, {}, "Initialize", ERR_RUNTIME,
                   "Missed Special Feature 'RBA area: Number of blocks'"},
                  {"RBA beyond the chip", Byte2K(), {{"RBA area: Number of blocks", 1025}}, {}, "Initialize", ERR_RUNTIME,
                   "the value of 'RBA area: Number of blocks' is over range!"},
                  {"table beyond the main area", Byte2K(), {{"RBA area: Number of blocks", 511}}, {}, "Initialize",
                   ERR_RUNTIME, "No Enough space for the BB table\n"},
                  {"page shorter than the code", small, {{"RBA area: Number of blocks", 16}}, {}, "Initialize",
                   ERR_RUNTIME, "Only Large page devices supportted by this BBM now"}},
                 {"clean", Byte2K(), {{"RBA area: Number of blocks", 16}}, {}, "", 0, nullptr},
                 {"BBMgr_BootRom::Initialize () m_dev_word_size = #1Byte\n", "BBMgr_BootRom: dtor\n"});
  // This scheme logs under the name BBMgr_Monahans and has no trace name of its own.
  ExpectRefusals(248, {{"page shorter than the code", small, kPoolEcc, {}, "Initialize", ERR_RUNTIME,
                        "Only Large page devices supportted by this BBM now"}},
                 {"clean", Byte2K(), kPoolEcc, {}, "", 0, nullptr},
                 {"BBMgr_Monahans::Initialize () m_dev_word_size = #1Byte\n", "Need to Update ECC field\n",
                  "BBMgr_Monahans: dtor\n"});
  // The expected traces are built from the class name, so each id is also shown to create the
  // scheme meant for it.
  for (const auto& [id, name] : {std::pair{201u, "BBMgr_Monahans_AtmelECC"}, std::pair{230u, "BBMgr_Monahans_InternalECC"},
                                 std::pair{233u, "BBMgr_Monahans_InternalECC_V2"}}) {
    const std::string n = name;
    ExpectRefusals(id, {{"no pool size", Byte2K(), {}, {}, "Initialize", ERR_RUNTIME,
                         "Missed Special Feature 'MON: Number of Reserved blocks'"}},
                   {"clean", Byte2K(), kPoolEcc, {}, "", 0, nullptr},
                   {n + "::Initialize () m_dev_word_size = #1Byte\n", n + ": dtor\n"});
  }
}

}  // namespace
}  // namespace bbm_test::monahans
