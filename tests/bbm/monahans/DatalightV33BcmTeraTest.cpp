// "FlashFX Pro 3.3 with BCM5892" and "Datalight FlashFX Tera": the software sector code
// and the spare bytes of the header pages; Tera's reserved area and upper header block.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"
#include "schemes/monahans/DatalightBMPv5.h"

namespace bbm_test::monahans {
namespace {

// The code from its definition: parities of index bits and of columns, bit by bit.
uint32_t SwEccReference(const std::vector<uint8_t>& s) {
  const auto parity = [](uint32_t v) { return static_cast<uint32_t>(__builtin_popcount(v) & 1); };
  uint32_t x = 0, lpo[9] = {}, lpe[9] = {};
  for (uint32_t i = 0; i < s.size(); ++i) {
    x ^= s[i];
    for (uint32_t k = 0; k < 9; ++k) ((i >> k) & 1u ? lpo : lpe)[k] ^= parity(s[i]);
  }
  const uint32_t cp[6] = {parity(x & 0x55), parity(x & 0xAA), parity(x & 0x33),
                          parity(x & 0xCC), parity(x & 0x0F), parity(x & 0xF0)};
  uint32_t r = cp[1] | cp[3] << 1 | cp[5] << 2 | cp[0] << 12 | cp[2] << 13 | cp[4] << 14;
  for (uint32_t k = 0; k < 9; ++k) r |= lpo[k] << (3 + k) | lpe[k] << (15 + k);
  return r;
}

std::vector<uint8_t> SectorCode(const std::vector<uint8_t>& sector) {
  const uint32_t r = ~NANDCalcSwEcc(sector.data(), 512);
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(r >> 16)};
}

TEST(NANDCalcSwEcc, KnownAnswersAndReference) {
  EXPECT_EQ(SectorCode(std::vector<uint8_t>(512, 0xFF)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(SectorCode(std::vector<uint8_t>(512, 0x00)), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  std::vector<uint8_t> one(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(SectorCode(one), (std::vector<uint8_t>{0xFF, 0x0F, 0x00}));
  std::vector<uint8_t> s(512);
  for (uint32_t i = 0; i < 512; ++i) s[i] = static_cast<uint8_t>(i * 97 + (i >> 4) * 13);
  EXPECT_EQ(NANDCalcSwEcc(s.data(), 512), SwEccReference(s));
}

class HeaderSpareTest : public testing::Test {
 protected:
  // The header block's page over an all-FF image block standing for it.
  void Start(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings, std::vector<uint32_t> bad1 = {}) {
    BenchSetup s = RelocSetup(id, g, {{{}, bad1, {}, {}}}, std::move(settings));
    s.image = std::vector<uint8_t>(g.BlockBytes(), 0xFF);
    bench.emplace(s);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  const uint8_t* Page(uint32_t block, uint32_t dut) {
    const PageAnswer a = PageGet(*bench, block, 0, block);
    EXPECT_EQ(a.mode, BadBlockMgr::DATA_MODE_SET);
    return a.For(dut);
  }
  std::vector<uint8_t> Codes(const uint8_t* page, uint32_t sectors) {
    std::vector<uint8_t> out;
    for (uint32_t n = 0; n < sectors; ++n) {
      const std::vector<uint8_t> c = SectorCode(std::vector<uint8_t>(page + 512 * n, page + 512 * (n + 1)));
      out.insert(out.end(), c.begin(), c.end());
    }
    return out;
  }
  std::optional<SchemeBench> bench;
};

TEST_F(HeaderSpareTest, Bcm5892LargePage) {
  Start(208, Byte2K(), {});
  const uint8_t* p = Page(1022, 0);
  EXPECT_EQ(Bytes(p, 2048, 6), (std::vector<uint8_t>{0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}));
  EXPECT_EQ(Bytes(p, 2048 + 32, 12), Codes(p, 4));
  EXPECT_EQ(Bytes(p, 2048 + 44, 2), (std::vector<uint8_t>{0xC2, 0xC2}));
  EXPECT_EQ(Bytes(p, 2048 + 46, 18), std::vector<uint8_t>(18, 0xFF));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "ECC result store from #32 byte of spare area, 0 based.\n"), 1u);

  Start(208, Byte2K(), {{"ECC store from", 52}});
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "WARNNING! The value 52 of [ECC store from] is invalid, max #51 allowed\n"), 1u);
  EXPECT_EQ(Bytes(Page(1022, 0), 2048 + 44, 2), (std::vector<uint8_t>{0xC2, 0xC2}));
  Start(208, Byte2K(), {{"ECC store from", 40}});
  p = Page(1022, 3);
  EXPECT_EQ(Bytes(p, 2048 + 40, 12), Codes(p, 4));
  EXPECT_EQ(Bytes(p, 2048 + 52, 2), (std::vector<uint8_t>{0xC2, 0xC2}));
  EXPECT_EQ(Bytes(p, 2048 + 32, 8), std::vector<uint8_t>(8, 0xFF));
  // The largest accepted position: the spare code's second byte would lie past the page.
  Start(208, Byte2K(), {{"ECC store from", 51}});
  p = Page(1022, 3);
  EXPECT_EQ(Bytes(p, 2048 + 51, 12), Codes(p, 4));
  EXPECT_EQ(p[2048 + 63], 0xC2);
}

TEST_F(HeaderSpareTest, Bcm5892SmallPageAndWideBus) {
  Start(208, Byte512(), {{"ECC store from", 13}});
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "WARNNING! The value 13 of [ECC store from] is invalid, max #12 allowed\n"), 1u);
  const uint8_t* p = Page(1022, 1);
  EXPECT_EQ(Bytes(p, 512, 5), (std::vector<uint8_t>{0x42, 0x64, 0xD9, 0x12, 0x0F}));
  EXPECT_EQ(Bytes(p, 512 + 8, 3), Codes(p, 1));
  Start(208, Byte512(), {{"ECC store from", 10}});
  p = Page(1022, 1);
  EXPECT_EQ(Bytes(p, 512 + 10, 3), Codes(p, 1));
  EXPECT_EQ(Bytes(p, 512 + 8, 2), (std::vector<uint8_t>{0xFF, 0xFF}));

  Start(208, Wide(Byte2K()), {});
  p = Page(1022, 2);
  std::vector<uint8_t> le(p, p + 2112);
  for (uint32_t i = 0; i < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  EXPECT_EQ(Bytes(le.data(), 2048, 6), (std::vector<uint8_t>{0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}));
  EXPECT_EQ(Bytes(le.data(), 2048 + 32, 12), Codes(le.data(), 4));
}

TEST_F(HeaderSpareTest, TeraOnACleanChip) {
  Start(263, Byte2K(), {{"ECC store from", 32}});
  const uint8_t* p = Page(1023, 2);
  EXPECT_EQ(Le32(p, 28), 22u);
  EXPECT_EQ(Bytes(p, 36, 4), (std::vector<uint8_t>{0xFE, 0x03, 0, 0}));
  EXPECT_EQ(Bytes(p, 48, 8), (std::vector<uint8_t>{0xFF, 0x03, 0, 0x10, 0xFE, 0x03, 0, 0x10}));
  EXPECT_EQ(Bytes(p, 136, 2048 - 136), std::vector<uint8_t>(2048 - 136, 0xFF));
  EXPECT_EQ(Bytes(p, 2048, 6), (std::vector<uint8_t>{0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}));
  EXPECT_EQ(Bytes(p, 2048 + 32, 12), Codes(p, 4));
  EXPECT_EQ(Bytes(p, 2048 + 44, 2), (std::vector<uint8_t>{0xC2, 0xC2}));
  EXPECT_EQ(Translate(*bench, 1023), (std::array<uint32_t, 4>{1023, 1023, 1023, 1023}));
  for (uint32_t b = 1004; b < 1024; ++b) EXPECT_EQ(bench->Host().Selected(1, b), b == 1023) << b;
}

TEST_F(HeaderSpareTest, TeraWithItsTopBlockBad) {
  Start(263, Byte2K(), {{"ECC store from", 32}}, {7, 1023});
  const uint8_t* p = Page(1023, 1);
  EXPECT_EQ(Translate(*bench, 1023), (std::array<uint32_t, 4>{1023, 1022, 1023, 1023}));
  EXPECT_EQ(Translate(*bench, 7)[1], 1020u);
  EXPECT_EQ(Bytes(p, 36, 4), (std::vector<uint8_t>{0xFD, 0x03, 0, 0}));
  EXPECT_EQ(Bytes(p, 48, 16), (std::vector<uint8_t>{0xFF, 0x03, 0, 0, 0xFE, 0x03, 0, 0x10, 0xFD, 0x03, 0, 0x10, 0x07, 0, 0, 0}));
  Start(263, Byte512(), {{"ECC store from", 8}});
  p = Page(1023, 0);
  EXPECT_EQ(Bytes(p, 512, 13), (std::vector<uint8_t>{0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF, 0xFF, 0xFF, Codes(p, 1)[0],
                                                      Codes(p, 1)[1], Codes(p, 1)[2], 0xC2, 0xC2}));
}

TEST(HeaderSpareRefusals, SettingsAndPageSizes) {
  Geometry big = Byte2K();
  big.main_words = 4096, big.spare_words = 128;
  ExpectRefusals(263, {{"no ECC position", Byte2K(), {}, {}, "Initialize", ERR_WORKSPACE,
                        "<<ECC store from>> missed, check Database !!!"}},
                 {"clean", Byte2K(), {{"ECC store from", 32}}, {}, "", 0, nullptr},
                 {"m_ECCStoreFrom_Byte = 20\n", "BBMgr_Datalight_FlashFX_Tera: dtor\nBadBlockMgr: dtor\n"});
  ExpectRefusals(208, {}, {"clean", Byte2K(), {}, {}, "", 0, nullptr},
                 {"BBMgrDatalight_v33_BCM5892 construct\n", "BBMgrDatalight_v33_BCM5892 Initialize()\n",
                  "BBMgrDatalight_v33_BCM5892 Destruct()\nBBMgrDatalight_v33: dtor\nBadBlockMgr: dtor\n"});
  for (const auto& [id, code, message] : {std::tuple{208u, ERR_RUNTIME, "Page size note supported yet!\n"},
                                          std::tuple{263u, ERR_WORKSPACE, static_cast<const char*>(nullptr)}}) {
    BenchSetup s = RelocSetup(id, big, {}, {{"ECC store from", 32}});
    SchemeBench bench(s);
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    const auto abort = PageAbort(bench, 0, 0);
    EXPECT_FALSE(abort);
    const uint32_t header = id == 208 ? 1022 : 1023;
    const auto raised = bench.Host().RunOperation(sim::kHostOpProgram, [&] {
      std::vector<uint8_t>& image = const_cast<std::vector<uint8_t>&>(bench.Image());
      ImagePageInfo window = ImageWindow(image, header, uint64_t{header} * big.BlockBytes());
      BadBlockMgr::DATA_MODE_E mode;
      uint8_t* data[4];
      bench.Scheme()->PageDataGet(header, 0, mode, data, window);
    });
    ASSERT_TRUE(raised.failed) << id;
    EXPECT_EQ(raised.abort->code, code);
    EXPECT_EQ(raised.abort->has_message, message != nullptr);
    if (message) {
      EXPECT_EQ(raised.abort->message, message);
    }
  }
}

}  // namespace
}  // namespace bbm_test::monahans
