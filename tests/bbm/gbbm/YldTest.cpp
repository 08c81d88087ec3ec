// "YLD NAND Training": replacements from the pool, the tables patched into the table
// blocks byte for byte (also through the 16-bit byte-pair swaps), the parity words of
// 2048-byte pages against a bit-by-bit computation, the socket reports of tables that
// cannot hold a DUT's bad blocks, and the settings and blocks it refuses.
#include <gtest/gtest.h>

#include <utility>

#include "ErrorCodes.h"
#include "GbbmTestSupport.h"
#include "bbt/ImxTestSupport.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"
#include "schemes/gbbm/BBMgr_MTK_YLD.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;
constexpr uint32_t kId = 148;

std::map<std::string, uint32_t> YldSettings(uint32_t bbt, uint32_t mask) {
  return {{"Bad Block Table Size", bbt}, {"Bit Mask Table Size", mask}};
}

// P1 (bit i: the bits whose index has bit i set) and P0 (bit i clear) of a 256-byte chunk,
// bit by bit.
std::pair<uint16_t, uint16_t> RefParity(const uint8_t* chunk) {
  uint16_t p1 = 0, p0 = 0;
  for (uint32_t index = 0; index < 2048; ++index) {
    const uint16_t v = chunk[index >> 3] >> (index & 7) & 1;
    for (uint32_t i = 0; i < 11; ++i) {
      if (index >> i & 1) p1 = static_cast<uint16_t>(p1 ^ v << i);
      else p0 = static_cast<uint16_t>(p0 ^ v << i);
    }
  }
  return {p1, p0};
}

void SwapPairs(ByteList& page) {
  for (size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
}

// A table page as the scheme should hand it out: the image page, in the little-endian
// view of the bus word on a 16-bit bus, with the patches at their offsets, and on pages
// of more than 512 words the parity words of each chunk in spare bytes 8-15 of its group.
using Patches = std::vector<std::pair<uint32_t, ByteList>>;

ByteList ExpectedPage(const Geometry& g, const uint8_t* image, const Patches& patches) {
  ByteList page(image, image + g.PageBytes());
  const bool wide = g.bus_width == 16;
  if (wide) SwapPairs(page);
  for (const auto& [at, bytes] : patches) std::copy(bytes.begin(), bytes.end(), page.begin() + at);
  if (g.main_words > 512) {
    const uint32_t main = g.main_words * g.bus_width / 8;
    for (uint32_t c = 0; c < 8; ++c) {
      const auto [p1, p0] = RefParity(page.data() + 256 * c);
      const uint32_t at = main + 8 + 16 * (c >> 1) + 4 * (c & 1);
      page[at] = static_cast<uint8_t>(p1), page[at + 1] = static_cast<uint8_t>(p1 >> 8);
      page[at + 2] = static_cast<uint8_t>(p0), page[at + 3] = static_cast<uint8_t>(p0 >> 8);
    }
  }
  if (wide) SwapPairs(page);
  return page;
}

ByteList PageOf(const PageAnswer& answer, uint32_t dut, const Geometry& g) {
  return Bytes(answer.For(dut), 0, g.PageBytes());
}

class YldTables : public testing::Test {
 protected:
  void Start(const Geometry& g, uint32_t bbt, uint32_t mask, std::array<std::vector<uint32_t>, 4> bad,
             sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = g;
    setup.settings = YldSettings(bbt, mask);
    setup.bad = std::move(bad);
    setup.report_policy = policy;
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    ASSERT_TRUE(bench->PowerUp()) << bench->LastAbort()->Text();
  }
  BBMgr_MTK_YLD& S() { return static_cast<BBMgr_MTK_YLD&>(*bench->Scheme()); }
  const Geometry& G() const { return bench->Setup().geometry; }
  // The table page of block on DUT dut as handed out, against the image page patched.
  void ExpectTablePage(uint32_t block, uint32_t page, uint32_t dut, const Patches& patches) {
    const PageAnswer answer = PageGet(*bench, block, page);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET) << block << "/" << page;
    EXPECT_EQ(PageOf(answer, dut, G()), ExpectedPage(G(), ImagePage(*bench, block, page), patches))
        << "block " << block << " page " << page << " DUT" << dut;
  }
  void ExpectImagePage(uint32_t block, uint32_t page) {
    const PageAnswer answer = PageGet(*bench, block, page);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_GANG) << block << "/" << page;
    EXPECT_EQ(PageOf(answer, 0, G()), Bytes(ImagePage(*bench, block, page), 0, G().PageBytes()))
        << block << "/" << page;
  }
  std::optional<SchemeBench> bench;
};

// 1024 blocks, pool 990..1021 (990 good, 991 bad), bad blocks 7 and 20 below it on DUT 0.
TEST_F(YldTables, ReplacementsSkipBadPoolBlocksAndTheTablesListThem) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 1024;
  Start(g, 32, 128, {{{7, 20, 991}, {}, {}, {}}});
  BBMgr_MTK_YLD& s = S();
  EXPECT_EQ(s.m_usRBAStartNo, 990u);
  EXPECT_EQ(s.m_ImageAreaBlks, 990u);
  EXPECT_EQ(s.NumBlocksProgGet(), 1024u);
  EXPECT_EQ(Translate(*bench, 7), (std::array<uint32_t, 4>{990, 7, 7, 7}));
  EXPECT_EQ(Translate(*bench, 20), (std::array<uint32_t, 4>{992, 20, 20, 20}));
  EXPECT_EQ(Translate(*bench, 8), (std::array<uint32_t, 4>{8, 8, 8, 8}));
  EXPECT_EQ(Translate(*bench, 1022), (std::array<uint32_t, 4>{1022, 1022, 1022, 1022}));
  EXPECT_EQ(Translate(*bench, 1023), (std::array<uint32_t, 4>{1023, 1023, 1023, 1023}));
  EXPECT_EQ(s.m_bad_blk_list[0][2].extra, 991u);
  EXPECT_TRUE(bench->Host().FailReports().empty());

  sim::trace::Clear();
  for (uint32_t block : {1022u, 1023u}) {
    // DUT 0: next free pool block 993; DUT 1, without bad blocks, the pool start.
    ExpectTablePage(block, 0, 0, {{12, {0xE1, 0x03}}});
    ExpectTablePage(block, 0, 1, {{12, {0xDE, 0x03}}});
    ExpectTablePage(block, 3, 0, {{0, Cat({0x7F, 0xFF, 0xEF}, Ff(125))}});
    ExpectTablePage(block, 3, 1, {{0, Ff(128)}});
    ExpectTablePage(block, 4, 0, {{0, Cat({0x07, 0x00, 0x14, 0x00}, Ff(28))}});
    ExpectTablePage(block, 4, 1, {{0, Ff(32)}});
    for (uint32_t page : {1u, 2u, 5u, 7u}) ExpectImagePage(block, page);
  }
  const std::string trace = sim::trace::Text();
  EXPECT_NE(trace.find("Make BitMaskTable : blk = 1023, page = 3\n"), std::string::npos);
  EXPECT_NE(trace.find("Make BadBlkTable : blk = 1022, page = 4\n"), std::string::npos);

  // The pool is out of the program selection, the table blocks in; erase keeps them all.
  EXPECT_TRUE(bench->Host().Selected(1, 989));
  for (uint32_t b = 990; b < 1022; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  EXPECT_TRUE(bench->Host().Selected(1, 1022) && bench->Host().Selected(1, 1023));
  EXPECT_TRUE(bench->Host().Selected(0, 1000));

  // Pool blocks and anything past the device or the block are refused.
  for (uint32_t block : {990u, 1021u, 1024u}) {
    uint32_t phys[4];
    const auto translated = bench->Host().RunOperation(sim::kHostOpNone, [&] { s.BlockNumTranslate(block, phys); });
    ASSERT_TRUE(translated.failed) << block;
    EXPECT_EQ(translated.abort->code, ERR_ADDRESS) << block;
  }
  for (const auto& [block, page] : {std::pair{990u, 0u}, {1023u, 8u}, {1024u, 0u}}) {
    ImagePageInfo info{};
    BadBlockMgr::DATA_MODE_E mode;
    uint8_t* data[4];
    const auto asked =
        bench->Host().RunOperation(sim::kHostOpProgram, [&] { s.PageDataGet(block, page, mode, data, info); });
    ASSERT_TRUE(asked.failed) << block << "/" << page;
    EXPECT_EQ(asked.abort->code, ERR_ADDRESS) << block << "/" << page;
  }
}

// 2048-byte pages, a table of 100 bytes: half a page holds it, so only page 4 carries it;
// every patched page gets fresh parity words, every other page is the image's.
TEST_F(YldTables, LargePagesCarryFreshParityAndOneTablePage) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 128, g.main_words = 2048, g.spare_words = 64;
  Start(g, 100, 16, {{{3}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 3)[0], 26u);
  for (uint32_t block : {126u, 127u}) {
    ExpectTablePage(block, 0, 0, {{12, {27, 0x00}}});
    ExpectTablePage(block, 3, 0, {{0, Cat({0xF7}, Ff(15))}});
    ExpectTablePage(block, 4, 0, {{0, Cat({0x03, 0x00}, Ff(98))}});
    ExpectTablePage(block, 4, 2, {{0, Ff(100)}});
    for (uint32_t page : {1u, 5u}) ExpectImagePage(block, page);
  }
}

// On a 16-bit bus the patched bytes stand pair-swapped, the image's own bytes unchanged.
TEST_F(YldTables, SixteenBitPagesArePatchedBetweenTheSwaps) {
  const Geometry g = Gbbm2K16();
  Start(g, 13, 8, {{{5}, {}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 5)[0], 49u);
  ExpectTablePage(63, 0, 0, {{12, {50, 0x00}}});
  ExpectTablePage(63, 3, 0, {{0, Cat({0xDF}, Ff(7))}});
  ExpectTablePage(63, 4, 0, {{0, Cat({0x05, 0x00}, Ff(11))}});
  const PageAnswer page0 = PageGet(*bench, 63, 0);
  const uint8_t* image = ImagePage(*bench, 63, 0);
  EXPECT_EQ(Bytes(page0.For(0), 0, 12), Bytes(image, 0, 12));
  EXPECT_EQ(Bytes(page0.For(0), 12, 4), Cat({0x00, 50}, Bytes(image, 14, 2)));
  EXPECT_EQ(Bytes(PageGet(*bench, 63, 4).For(0), 0, 4), (ByteList{0x00, 0x05, 0xFF, 0xFF}));
}

TEST(YldParity, WordsFollowTheBitIndexOfTheChunk) {
  struct Case {
    const char* what;
    ByteList chunk;
    uint16_t p1, p0;
  };
  auto one_bit = [](uint32_t index) {
    ByteList c(256, 0);
    c[index >> 3] = static_cast<uint8_t>(1u << (index & 7));
    return c;
  };
  ByteList pattern(256);
  for (uint32_t i = 0; i < 256; ++i) pattern[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  const auto [pattern_p1, pattern_p0] = RefParity(pattern.data());
  const Case cases[] = {
      {"zeros", ByteList(256, 0), 0, 0},
      {"ones", ByteList(256, 0xFF), 0, 0},
      {"bit 0", one_bit(0), 0x000, 0x7FF},
      {"bit 2047", one_bit(2047), 0x7FF, 0x000},
      {"bit 0x555", one_bit(0x555), 0x555, 0x2AA},
      {"bit 0x0B (column and line)", one_bit(0x0B), 0x00B, 0x7F4},
      {"pattern", pattern, pattern_p1, pattern_p0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BBMgr_MTK_YLD::calculate_ecc1(c.chunk.data()), c.p1) << c.what;
    EXPECT_EQ(BBMgr_MTK_YLD::calculate_ecc2(c.chunk.data()), c.p0) << c.what;
  }
}

// DUT 0's bad blocks in tables too small for them: reported like the pool overflow, the
// replacements made, the bad-block table left erased, the bit mask written where it reaches.
TEST_F(YldTables, TablesTooSmallForTheBadBlocksReportTheSocket) {
  struct Case {
    const char* what;
    uint32_t bbt, mask;
    std::vector<uint32_t> bad;
    std::vector<uint32_t> replacements;
    ByteList mask_bytes;
    const char* line;  // null: fits, no report
    ByteList table;
  };
  const Case cases[] = {
      {"fits", 13, 8, {3, 20}, {49, 50}, {0xF7, 0xFF, 0xEF}, nullptr, {0x03, 0x00, 0x14, 0x00, 0xFF}},
      {"entries past the bad-block table", 4, 8, {3, 5, 9}, {58, 59, 60}, {0xD7, 0xFD},
       "Bad block Table overflow : 3 bad blocks on DUT1 \n", Ff(4)},
      {"a bad block past the bit mask", 13, 2, {3, 20}, {49, 50}, {0xF7, 0xFF},
       "Bit Mask Table too small for block 20 on DUT1 \n", Ff(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(GbbmSmall(), c.bbt, c.mask, {{c.bad, {}, {}, {}}});
    for (size_t i = 0; i < c.bad.size(); ++i) EXPECT_EQ(Translate(*bench, c.bad[i])[0], c.replacements[i]);
    const auto& reports = bench->Host().FailReports();
    if (!c.line) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].op, AlgorithmTypes::READ);
      EXPECT_EQ(reports[0].mask, 0x01);
      EXPECT_EQ(reports[0].address, 0u);
      EXPECT_EQ(reports[0].data, 1u);
      EXPECT_EQ(LinesEqual(bench->Host().EventLog(), c.line), 1u);
    }
    EXPECT_EQ(Bytes(PageGet(*bench, 63, 3).For(0), 0, static_cast<uint32_t>(c.mask_bytes.size())), c.mask_bytes);
    EXPECT_EQ(Bytes(PageGet(*bench, 63, 4).For(0), 0, static_cast<uint32_t>(c.table.size())), c.table);
  }
  // The host's stop refuses the power-up.
  bench.reset();
  BenchSetup setup;
  setup.scheme_id = kId;
  setup.geometry = GbbmSmall();
  setup.settings = YldSettings(4, 8);
  setup.bad = {{{3, 5, 9}, {}, {}, {}}};
  setup.report_policy = sim::ReportPolicy::kStop;
  SchemeBench stopped(setup);
  ASSERT_TRUE(stopped.Initialize());
  EXPECT_FALSE(stopped.PowerUp());
  EXPECT_TRUE(stopped.PowerUpRefused());
}

// An image area that ends before the pool: the blocks between get nothing and are out of
// the selection; the table blocks lie outside the image and fail.
TEST_F(YldTables, ShortImageLeavesTheGapOutAndCannotReachTheTableBlocks) {
  Geometry g = GbbmSmall();
  g.img_blocks = 60;
  Start(g, 13, 8, {});
  EXPECT_EQ(S().m_ImageAreaBlks, 45u);
  EXPECT_TRUE(bench->Host().Selected(1, 44));
  for (uint32_t b = 45; b < 62; ++b) EXPECT_FALSE(bench->Host().Selected(1, b)) << b;
  uint32_t phys[4];
  const auto gap = bench->Host().RunOperation(sim::kHostOpNone, [&] { S().BlockNumTranslate(45, phys); });
  ASSERT_TRUE(gap.failed);
  EXPECT_EQ(gap.abort->code, ERR_ADDRESS);
  EXPECT_FALSE(bench->Program());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_ADDRESS);
}

TEST(YldSettings, InitializeRefusesWhatTheTablesCannotHold) {
  struct Case {
    const char* what;
    Geometry g;
    std::map<std::string, uint32_t> settings;
    uint32_t code;
    const char* message;
  };
  const Geometry small = GbbmSmall();
  Geometry wide_image = small;
  wide_image.img_blocks = 65;
  Geometry short_blocks = small;
  short_blocks.pages_per_block = 4;
  Geometry kilobyte = small;
  kilobyte.main_words = 1024, kilobyte.spare_words = 32;
  Geometry huge = small;
  huge.dev_blocks = huge.img_blocks = 0x10001;
  const Case cases[] = {
      {"missing table size", small, {{"Bit Mask Table Size", 8}}, ERR_RUNTIME,
       "Missing parameter: Bad Block Table Size"},
      {"missing mask size", small, {{"Bad Block Table Size", 13}}, ERR_RUNTIME,
       "Missing parameter: Bit Mask Table Size"},
      {"pool beyond the device", small, YldSettings(63, 8), ERR_RUNTIME, "RBA area exceeds device size."},
      {"pool from block 0", small, YldSettings(62, 8), ERR_RUNTIME, "UBA start block is in RBA area."},
      {"image beyond the device", wide_image, YldSettings(13, 8), ERR_RUNTIME, "Image blks exceed device blks"},
      {"mask beyond the page", small, YldSettings(13, 513), ERR_RUNTIME, "Bit Mask Table Size exceeds page size."},
      {"table pages beyond the block", short_blocks, YldSettings(13, 8), ERR_RUNTIME,
       "Bad Block Table Size exceeds block size."},
      {"large page without room for parity", kilobyte, YldSettings(13, 8), ERR_CONFIG, "Not defined spare area."},
      {"blocks beyond 16 bits", huge, YldSettings(13, 8), ERR_RUNTIME,
       "Device blocks exceed the 16-bit bad block table."},
  };
  for (const Case& c : cases) {
    const uint32_t heap_before = sim::heap::InUse();
    const InitAttempt attempt = InitializeOnce(kId, c.g, c.settings);
    EXPECT_EQ(attempt.step, "Initialize") << c.what;
    ASSERT_TRUE(attempt.abort) << c.what;
    EXPECT_EQ(attempt.abort->code, c.code) << c.what;
    EXPECT_EQ(attempt.abort->message, c.message) << c.what;
    EXPECT_EQ(sim::heap::InUse(), heap_before) << c.what;
  }
}

}  // namespace
}  // namespace bbm_test
