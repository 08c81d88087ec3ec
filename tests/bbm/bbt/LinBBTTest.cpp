// The Linux-MTD-style table: its page forms, the geometries a form holds, and how a reader
// takes the pages back from the engine's table-style scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Skip.h"
#include "BenchHost.h"
#include "SchemeFixture.h"
#include "ecc/ReedSolomon.h"
#include "schemes/bbt/LinBBT.h"

namespace bbm_test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr LinBBTFormat kFourSectorsRs{LinBBT::SECTOR_FORM, 4, LinBBT::CODE_NFC_RS, 4, LinBBT::SWAP_NONE};
constexpr LinBBTFormat kOneSectorRsSwapped{LinBBT::SECTOR_FORM, 1, LinBBT::CODE_NFC_RS, 1, LinBBT::SWAP_PAGE};
constexpr LinBBTFormat kHamming{LinBBT::HAMMING_FORM, 0, LinBBT::CODE_HAMMING, 0, LinBBT::SWAP_NONE};
constexpr LinBBTFormat kHammingSwapped{LinBBT::HAMMING_FORM, 0, LinBBT::CODE_HAMMING, 0, LinBBT::SWAP_PAGE};

// 2048 + 64 bytes: 2048 + 64 words on an 8-bit bus, 1024 + 32 on a 16-bit one.
Geometry Page2K(uint32_t blocks, uint8_t bus = 8) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad_blocks = 20;
  g.bus_width = bus;
  g.main_words = bus == 8 ? 2048 : 1024;
  g.spare_words = bus == 8 ? 64 : 32;
  return g;
}

Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 3)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes Slice(const Bytes& page, size_t at, size_t n) { return Bytes(page.begin() + at, page.begin() + at + n); }

// A scheme on g whose DUT 0 lists bad.
class LinBBTPageTest : public SchemeTest {
 protected:
  BadBlockMgr& With(const Geometry& g, const std::vector<uint32_t>& bad = {}) {
    BBMgr_Skip* s = Ready<BBMgr_Skip>(g);
    EXPECT_NE(s, nullptr);
    for (uint32_t b : bad) s->ReportBadBlock(1, b);
    return *s;
  }
  static Bytes Build(BadBlockMgr& s, const LinBBTFormat& f, LinBBT::TABLE_E table) {
    Bytes page(s.m_page_sz_bytes, 0x5A);
    LinBBTPageBuild(s, f, table, 0, page.data());
    return page;
  }
};

TEST_F(LinBBTPageTest, SectorFormOfAChipWithoutBadBlocks) {
  struct Case {
    LinBBT::TABLE_E table;
    const char* descriptor_and_code;
  } cases[] = {
      {LinBBT::BBT_MAIN, "42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB"},
      {LinBBT::BBT_MIRROR, "31 74 62 42 01 FF FF C8 2B 8B C6 30 9A EB 9B 35"},
  };
  BadBlockMgr& s = With(Page2K(1024));
  for (const Case& c : cases) {
    const Bytes page = Build(s, kFourSectorsRs, c.table);
    ASSERT_EQ(page.size(), 2112u);
    EXPECT_EQ(Slice(page, 0, 512), Bytes(512, 0xFF));
    EXPECT_EQ(Slice(page, 512, 16), Hex(c.descriptor_and_code));
    // Erased sectors carry an erased code.
    EXPECT_EQ(Slice(page, 528, 2112 - 528), Bytes(2112 - 528, 0xFF));
  }
}

TEST_F(LinBBTPageTest, BadBlocksClearTheirPairWhereTheFormPutsTheMapByte) {
  struct Case {
    const char* what;
    Geometry g;
    LinBBTFormat format;
    std::vector<uint32_t> bad;
    std::vector<std::pair<uint32_t, uint8_t>> cleared;  // page byte, value
    uint32_t map_end;                                   // page bytes holding the map
  } cases[] = {
      {"four sectors", Page2K(4096), kFourSectorsRs, {0, 5, 2050}, {{0, 0xFC}, {1, 0xF3}, {528, 0xCF}}, 1040},
      {"two sectors",
       Page2K(4096),
       {LinBBT::SECTOR_FORM, 2, LinBBT::CODE_NONE, 0, LinBBT::SWAP_NONE},
       {3, 4095},
       {{0, 0x3F}, {528 + 511, 0x3F}},
       1040},
      {"Hamming form", Page2K(2048), kHamming, {0, 5, 1030}, {{0, 0xFC}, {1, 0xF3}, {257, 0xCF}}, 512},
      {"two blocks of one byte", Page2K(64), kHamming, {4, 6}, {{1, 0xCC}}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BadBlockMgr& s = With(c.g, c.bad);
    ASSERT_TRUE(LinBBTFormatFits(s, c.format));
    const Bytes page = Build(s, c.format, LinBBT::BBT_MAIN);
    Bytes expected(c.map_end, 0xFF);
    if (c.map_end > 528) std::copy(page.begin() + 512, page.begin() + 528, expected.begin() + 512);
    for (auto [at, value] : c.cleared) expected[at] = value;
    EXPECT_EQ(Slice(page, 0, c.map_end), expected);
  }
}

TEST_F(LinBBTPageTest, HammingFormHoldsDescriptorAndCodesAtD) {
  // D = 2048 words / 4 = 512; the main code covers the map bytes 0-511, the spare code "Bbt".
  BadBlockMgr& clean = With(Page2K(1024));
  Bytes page = Build(clean, kHamming, LinBBT::BBT_MAIN);
  EXPECT_EQ(Slice(page, 0, 512), Bytes(512, 0xFF));
  EXPECT_EQ(Slice(page, 512, 11), Hex("42 62 74 30 01 FF FF FF FF AA 01"));
  EXPECT_EQ(Slice(page, 523, 2112 - 523), Bytes(2112 - 523, 0xFF));
  page = Build(clean, kHamming, LinBBT::BBT_MIRROR);
  EXPECT_EQ(Slice(page, 512, 11), Hex("31 74 62 42 01 FF FF FF FF 0C 03"));

  BadBlockMgr& bad5 = With(Page2K(1024), {5});
  page = Build(bad5, kHamming, LinBBT::BBT_MAIN);
  EXPECT_EQ(Slice(page, 518, 3), Hex("FF FF FC"));

  // A 1024-word page puts the descriptor at 256.
  BadBlockMgr& x16 = With(Page2K(1024, 16));
  page = Build(x16, kHamming, LinBBT::BBT_MAIN);
  EXPECT_EQ(Slice(page, 256, 6), Hex("42 62 74 30 01 FF"));
  EXPECT_EQ(Slice(page, 265, 2), Hex("AA 01"));
}

TEST_F(LinBBTPageTest, A16BitBusExchangesThePageBeforeTheCode) {
  BadBlockMgr& x16 = With(Page2K(1024, 16), {1});
  Bytes page = Build(x16, kOneSectorRsSwapped, LinBBT::BBT_MAIN);
  // Block 1 clears bits 2-3 of map byte 0, which the exchange moves to byte 1.
  EXPECT_EQ(Slice(page, 0, 2), Hex("FF F3"));
  EXPECT_EQ(Slice(page, 512, 7), Hex("62 42 30 74 FF 01 FF"));
  Bytes swapped_sector = Slice(page, 0, 519);
  Bytes code(9);
  NfcRSECC(swapped_sector.data(), code.data());
  EXPECT_EQ(Slice(page, 519, 9), code);

  page = Build(x16, kHammingSwapped, LinBBT::BBT_MAIN);
  EXPECT_EQ(Slice(page, 256, 6), Hex("62 42 30 74 FF 01"));

  // An 8-bit bus has no words to exchange.
  BadBlockMgr& x8 = With(Page2K(1024, 8));
  page = Build(x8, kOneSectorRsSwapped, LinBBT::BBT_MAIN);
  EXPECT_EQ(Slice(page, 512, 16), Hex("42 62 74 30 01 FF FF C8 7C A1 AC F5 D9 62 B7 EB"));
}

TEST_F(LinBBTPageTest, AFormHoldsOnlyTheDevicesItsMapAndCodesFit) {
  Geometry small_page = Page2K(1024);
  small_page.main_words = 512, small_page.spare_words = 16;
  const LinBBTFormat one_sector{LinBBT::SECTOR_FORM, 1, LinBBT::CODE_NFC_RS, LinBBTFormat::kMapSectors,
                                LinBBT::SWAP_NONE};
  const LinBBTFormat two_sectors{LinBBT::SECTOR_FORM, 2, LinBBT::CODE_NFC_RS, LinBBTFormat::kMapSectors,
                                 LinBBT::SWAP_NONE};
  const LinBBTFormat hamming_with_rs{LinBBT::HAMMING_FORM, 0, LinBBT::CODE_NFC_RS, 0, LinBBT::SWAP_NONE};
  struct Case {
    Geometry g;
    LinBBTFormat format;
    bool fits;
  } cases[] = {
      {Page2K(2048), one_sector, true},       {Page2K(2049), one_sector, false},
      {Page2K(4096), two_sectors, true},      {Page2K(4097), two_sectors, false},
      {Page2K(8192), kFourSectorsRs, true},   {Page2K(8193), kFourSectorsRs, false},
      {small_page, one_sector, true},         {small_page, kFourSectorsRs, false},
      {Page2K(2048), kHamming, true},         {Page2K(2049), kHamming, false},
      {Page2K(1024, 16), kHamming, true},     {Page2K(1025, 16), kHamming, false},
      {Page2K(1024), hamming_with_rs, false}, {small_page, kHamming, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g.dev_blocks) + " blocks, " + std::to_string(c.g.main_words) + " words");
    EXPECT_EQ(LinBBTFormatFits(With(c.g), c.format), c.fits);
  }
}

// ---- Reading back

struct Listed {
  uint32_t dut;
  uint32_t block;
  int index;
  uint32_t offset;
  bool operator==(const Listed&) const = default;
};
std::vector<Listed> g_listed;
void Record(BadBlockMgr&, uint32_t dut, uint32_t block, int index, uint32_t offset) {
  g_listed.push_back({dut, block, index, offset});
}

constexpr LinBBTReadRule kSectorReading{kFourSectorsRs, LinBBTReadRule::MIRROR_REFUSED,
                                        LinBBTReadRule::ANSWER_ALL_PAGES, Record};
constexpr LinBBTReadRule kHammingMirrorReading{kHamming, LinBBTReadRule::MIRROR_UNTIL_FOUND,
                                               LinBBTReadRule::ANSWER_UNTIL_ALL_FOUND, nullptr};

template <const LinBBTReadRule& Rule>
class Reader : public BBMgr_LinBBTReading<BBMgr_Skip> {
 public:
  explicit Reader(BB_SCHEME_CTOR_PARAMS) : BBMgr_LinBBTReading(Rule, BB_SCHEME_CTOR_ARGS) {}
};

class LinBBTReaderTest : public SchemeTest {
 protected:
  void SetUp() override { g_listed.clear(); }

  template <const LinBBTReadRule& Rule>
  BadBlockMgr* Scan(const Geometry& g, uint8_t active) {
    Start({}, active);
    BadBlockMgr* s = Ready<Reader<Rule>>(g);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(s->BB_QueryStyle(), 2);
    EXPECT_EQ(s->BB_TableGetNumPages(), 4);
    EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
    return s;
  }

  // A table page as a writer of format builds it for a chip with bad (on this host, gone
  // before the reader is used again).
  Bytes Table(const Geometry& g, const LinBBTFormat& format, LinBBT::TABLE_E table, const std::vector<uint32_t>& bad) {
    BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&Host());
    BadBlockMgr* writer = nullptr;
    Bytes page;
    EXPECT_FALSE(Raised([&] {
      writer = BadBlockMgr::ConstructScheme<BBMgr_Skip>(&params);
      writer->Initialize();
      for (uint32_t b : bad) writer->ReportBadBlock(1, b);
      page.assign(writer->m_page_sz_bytes, 0);
      LinBBTPageBuild(*writer, format, table, 0, page.data());
    }));
    if (writer) writer->DeleteObj();
    return page;
  }

  // What the engine reads: one 16-bit word per bus word, an 8-bit bus's byte in the low half.
  static std::vector<uint16_t> Words(const Bytes& page, uint8_t bus) {
    std::vector<uint16_t> words;
    if (bus == 16)
      for (size_t i = 0; i + 1 < page.size(); i += 2)
        words.push_back(static_cast<uint16_t>(page[i] << 8 | page[i + 1]));
    else
      for (uint8_t b : page) words.push_back(static_cast<uint16_t>(0xA500 | b));
    return words;
  }

  // Hands page index its read-back pages: DUT d's from pages[d] (empty: an erased chip).
  int Analyze(BadBlockMgr* s, int index, uint8_t bus, Bytes dut0 = {}, Bytes dut1 = {}, Bytes dut2 = {},
              Bytes dut3 = {}) {
    const std::array<Bytes, 4> pages{dut0, dut1, dut2, dut3};
    std::array<std::vector<uint16_t>, 4> words;
    uint16_t* ptrs[4];
    for (uint32_t d = 0; d < 4; ++d) {
      words[d] = pages[d].empty() ? std::vector<uint16_t>(s->m_page_words, 0xFFFF) : Words(pages[d], bus);
      ptrs[d] = words[d].data();
    }
    int answer = -1;
    EXPECT_FALSE(Raised([&] { answer = s->BB_TableAnalyzeResult(index, ptrs); }));
    return answer;
  }

  std::vector<uint8_t> Info(BadBlockMgr* s, int* answer) {
    std::vector<uint8_t> info(s->m_dev_blocks, 0xEE);
    EXPECT_FALSE(Raised([&] { *answer = s->BB_GetBadBlockInfo(info.data()); }));
    return info;
  }
};

TEST_F(LinBBTReaderTest, AsksForPageZeroOfTheLastFourBlocks) {
  BadBlockMgr* s = Scan<kSectorReading>(Page2K(1024), 0x0F);
  for (int index = 0; index < 4; ++index) {
    int block = -1, page = -1;
    EXPECT_EQ(s->BB_TableQueryPage(index, block, page), 1);
    EXPECT_EQ(block, 1020 + index);
    EXPECT_EQ(page, 0);
  }
  int block = 7, page = 7;
  EXPECT_EQ(s->BB_TableQueryPage(4, block, page), 0);
  EXPECT_EQ(s->BB_TableQueryPage(-1, block, page), 0);
  EXPECT_EQ(block, 7);
}

TEST_F(LinBBTReaderTest, TablesOfOneChipOnSeveralPagesAddUp) {
  const Geometry g = Page2K(1024);
  BadBlockMgr* s = Scan<kSectorReading>(g, 0x01);
  EXPECT_EQ(Analyze(s, 0, 8), 1);
  EXPECT_EQ(Analyze(s, 1, 8, Table(g, kFourSectorsRs, LinBBT::BBT_MAIN, {7, 600})), 1);
  EXPECT_EQ(Analyze(s, 2, 8), 1);
  EXPECT_EQ(Analyze(s, 3, 8, Table(g, kFourSectorsRs, LinBBT::BBT_MAIN, {9})), 1);
  int answer = 0;
  const std::vector<uint8_t> info = Info(s, &answer);
  EXPECT_EQ(answer, 1);
  for (uint32_t b = 0; b < g.dev_blocks; ++b) EXPECT_EQ(info[b], b == 7 || b == 9 || b == 600 ? 1 : 0) << b;
  LinBBTReader& reader = static_cast<Reader<kSectorReading>*>(s)->m_bbt_reader;
  EXPECT_EQ(reader.m_table_page_found, 3);
  EXPECT_EQ(reader.m_table_block[0], 1023u);
  EXPECT_TRUE(Host().FailReports().empty());

  // A new scan forgets it all.
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(Info(s, &answer), std::vector<uint8_t>(g.dev_blocks, 0xEE));
  EXPECT_EQ(answer, 0);
}

TEST_F(LinBBTReaderTest, OnlyAPairOfTwoClearBitsIsABadBlock) {
  const Geometry g = Page2K(1024);
  BadBlockMgr* s = Scan<kSectorReading>(g, 0x01);
  Bytes page = Table(g, kFourSectorsRs, LinBBT::BBT_MAIN, {});
  page[2] = 0xE4;  // pairs 00, 01, 10, 11 for blocks 8-11
  Analyze(s, 0, 8, page);
  int answer = 0;
  const std::vector<uint8_t> info = Info(s, &answer);
  for (uint32_t b = 8; b < 12; ++b) EXPECT_EQ(info[b], b == 8 ? 1 : 0) << b;
}

TEST_F(LinBBTReaderTest, FreshChipsAmongProgrammedOnesAreReported) {
  const Geometry g = Page2K(1024);
  BadBlockMgr* s = Scan<kSectorReading>(g, 0x0F);
  const Bytes table = Table(g, kFourSectorsRs, LinBBT::BBT_MAIN, {40});
  Analyze(s, 2, 8, table, table, table, Bytes{});
  int answer = 0;
  const std::vector<uint8_t> info = Info(s, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(info[40], 0x07);
  EXPECT_EQ(Host().EventLog().back(), "Fresh and Reprogram devices are mixed 2");
  ASSERT_EQ(Host().FailReports().size(), 1u);
  EXPECT_EQ(Host().FailReports()[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(Host().FailReports()[0].mask, 0x08);
  EXPECT_EQ(Host().FailReports()[0].address, 0x4242u);
  EXPECT_EQ(Host().FailReports()[0].data, 1u);

  // Without any table, or without a place to put it, the engine scans the marks.
  BadBlockMgr* fresh = Scan<kSectorReading>(g, 0x0F);
  Analyze(fresh, 0, 8);
  EXPECT_EQ(fresh->BB_GetBadBlockInfo(nullptr), 0);
  Info(fresh, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(Host().FailReports().empty());
}

TEST_F(LinBBTReaderTest, ATableNamingItsOwnBlockLeavesThatToTheScheme) {
  const Geometry g = Page2K(1024);
  BadBlockMgr* s = Scan<kSectorReading>(g, 0x02);
  Analyze(s, 0, 8, Bytes{}, Table(g, kFourSectorsRs, LinBBT::BBT_MAIN, {3, 1020, 1021}));
  int answer = 0;
  const std::vector<uint8_t> info = Info(s, &answer);
  EXPECT_EQ(info[3], 0x02);
  EXPECT_EQ(info[1020], 0);
  EXPECT_EQ(info[1021], 0x02);
  // Map byte 255 lies in sector 0.
  EXPECT_EQ(g_listed, (std::vector<Listed>{{1, 1020, 0, 255}}));
}

TEST_F(LinBBTReaderTest, TheMirrorCountsOnlyUntilAChipHasATable) {
  const Geometry g = Page2K(1024, 16);
  BadBlockMgr* s = Scan<kHammingMirrorReading>(g, 0x03);
  const Bytes mirror = Table(g, kHammingSwapped, LinBBT::BBT_MIRROR, {5});
  const Bytes main = Table(g, kHammingSwapped, LinBBT::BBT_MAIN, {6});
  // DUT 0 takes the mirror at page 0 and then the main table; DUT 1 finds the main table
  // first, so its mirror after it is no table.
  EXPECT_EQ(Analyze(s, 0, 16, mirror, Bytes{}), 1);
  EXPECT_EQ(Analyze(s, 1, 16, Bytes{}, main), 0);
  EXPECT_EQ(Analyze(s, 2, 16, main, mirror), 0);
  int answer = 0;
  const std::vector<uint8_t> info = Info(s, &answer);
  EXPECT_EQ(info[5], 0x01);
  EXPECT_EQ(info[6], 0x03);

  // A reader that refuses the mirror finds nothing in it.
  BadBlockMgr* strict = Scan<kSectorReading>(Page2K(1024), 0x01);
  EXPECT_EQ(Analyze(strict, 0, 8, Table(Page2K(1024), kFourSectorsRs, LinBBT::BBT_MIRROR, {5})), 1);
  EXPECT_EQ(strict->BB_GetBadBlockInfo(std::vector<uint8_t>(1024).data()), 0);
}

}  // namespace
}  // namespace bbm_test
