// Scheme 240, "BBM ICERA 4bit ECC": its fragment parity against an independent BCH encoder
// of the same code, the header's fifth boot address, and the read-back of damaged parity.
#include <gtest/gtest.h>

#include <random>

#include "DeviceTestSupport.h"
#include "IceraRows.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "ecc/Bch.h"
#include "schemes/device/BBMgr_ICERA_4bitECC.h"

namespace bbm_test {
namespace {

// GF(2^13) of x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1, t = 4.
const BCHEncoder kCode(13, 0x25AF, 4);

// The remainder of the bytes entered LSB first, bit j the coefficient of x^(51 - j).
uint64_t Reference(const std::vector<uint8_t>& data) {
  BCHEncoder::Remainder r(kCode, BCHEncoder::LSB_FIRST);
  r.Feed(data.data(), static_cast<uint32_t>(data.size()));
  uint64_t v = 0;
  for (unsigned j = 0; j < 52; ++j) v |= uint64_t{r.Coefficient(51 - j)} << j;
  return v;
}

uint64_t Parity(const std::vector<uint8_t>& data) {
  uint32_t out[2] = {0xAAAAAAAA, 0xAAAAAAAA};
  BBMgr_ICERA_4bitECC::CalculateParity(data.data(), static_cast<int>(data.size()), out);
  EXPECT_LT(out[1], 1u << 20);
  return out[0] | uint64_t{out[1]} << 32;
}

TEST(Icera4BitCode, MatchesTheCodesEncoder) {
  ASSERT_TRUE(kCode.Valid());
  EXPECT_EQ(kCode.ParityBits(), 52u);
  EXPECT_EQ(Parity(std::vector<uint8_t>(520, 0)), 0u);
  std::vector<uint8_t> one(520, 0);
  one[0] = 0x01;
  EXPECT_EQ(Parity(one), Reference(one));
  std::mt19937 rng(11);
  for (uint32_t bytes : {520u, 528u}) {
    std::vector<uint8_t> data(bytes);
    for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
    EXPECT_EQ(Parity(data), Reference(data)) << bytes;
  }
}

class Icera4BitTest : public testing::Test {
 protected:
  void Start(std::map<std::string, uint32_t> settings, std::array<std::vector<uint32_t>, 4> bad = {}) {
    BenchSetup setup = DeviceSetup(240, Page2112(16), std::move(bad), std::move(settings));
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  std::optional<SchemeBench> bench;
};

TEST_F(Icera4BitTest, HeaderNamesTheLastBlockOfTheFourthCopy) {
  struct Case {
    std::map<std::string, uint32_t> settings;
    std::vector<uint32_t> expected;
  } cases[] = {{{}, {4, 5, 6, 7, 7}}, {{{"ICERA: Boot Code Blocks", 2}, {"ICERA: Filesystem Start Block", 16}}, {4, 6, 8, 10, 11}}};
  for (const Case& c : cases) {
    Start(c.settings);
    const PageAnswer answer = PageGet(*bench, 1, 0);
    const std::vector<uint8_t> header = PairSwapped(answer.For(3), 2112);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Le32(header.data(), 24 + 4 * i), c.expected[i]);
    EXPECT_EQ(Le32(header.data(), 56), c.expected[4]);
    EXPECT_EQ(Le32(header.data(), 0), IceraLayout::CalculateChecksumI4(header.data() + 4, 56));
    // The last fragment covers the parity of the three before it.
    uint32_t words[2];
    BBMgr_ICERA_4bitECC::CalculateParity(header.data() + 1584, 520, words);
    EXPECT_EQ(Le32(header.data(), 2104), words[0]);
    EXPECT_EQ(Le32(header.data(), 2108), words[1]);
  }
}

TEST_F(Icera4BitTest, DamagedParityEndsTheReadBack) {
  Start({}, {{{}, {12}, {}, {}}});
  ASSERT_TRUE(bench->Program());
  BadBlockMgr* s = bench->Scheme();
  const auto scan = [&](bool damage) {
    bool accepted = false;
    bench->Host().RunOperation(sim::kHostOpNone, [&] {
      s->BB_InitialHandleBBMark();
      for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
        std::array<std::vector<uint16_t>, 4> read;
        uint16_t* pages[4];
        for (uint32_t d = 0; d < 4; ++d) read[d] = ReadForScan(*bench, d, static_cast<uint32_t>(i), 1), pages[d] = read[d].data();
        if (damage && i == 2) reinterpret_cast<uint8_t*>(pages[1])[2060] ^= 0x10;
        if (!s->BB_TableAnalyzeResult(i, pages)) break;
      }
      std::vector<uint8_t> table(64);
      accepted = s->BB_GetBadBlockInfo(table.data()) != 0;
      if (accepted) {
        EXPECT_EQ(table[12], 2u);
      }
    });
    return accepted;
  };
  EXPECT_TRUE(scan(false));
  EXPECT_FALSE(scan(true));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BB_TableAnalyzeResult ECC mismatch!\n"), 1u);
}

}  // namespace
}  // namespace bbm_test
