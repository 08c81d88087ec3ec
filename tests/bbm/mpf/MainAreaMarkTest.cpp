// The QMP scheme that finds bad blocks by a mark in the main area: its settings, the
// page checks it asks of the engine's scan, and the table it hands back.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "ose/Heap.h"
#include "schemes/mpf/BBMgr_QMPwithSpecialBBM.h"

namespace bbm_test {
namespace {

BBMgr_QMP_spBBM& SpBbm(QmpScheme& s) { return *static_cast<BBMgr_QMP_spBBM*>(s.Scheme()); }

// 64 blocks of 64 pages, main area of 512 bytes.
Geometry Small(uint8_t bus_width) {
  Geometry g;
  g.pages_per_block = 64;
  g.bus_width = bus_width;
  g.main_words = bus_width == 8 ? 512 : 256;
  g.spare_words = bus_width == 8 ? 16 : 8;
  return g;
}

struct SettingsCase {
  std::string name;
  uint8_t bus_width;
  std::map<std::string, uint32_t> settings;
  uint16_t first_page, page_count, offset, bytes;
};

std::vector<SettingsCase> SettingsCases() {
  return {
      {"defaults_word_bus", 16, {}, 0, 2, 0, 2},
      {"defaults_byte_bus", 8, {}, 0, 2, 0, 1},
      {"all_within_bounds",
       16,
       {{"BBM location Page within Block", 60},
        {"BBM location Pages", 4},
        {"BBM location in Main Area", 255},
        {"BBM bytes in Main Area", 2}},
       60,
       4,
       255,
       2},
      {"each_out_of_bounds",
       16,
       {{"BBM location Page within Block", 64},
        {"BBM location Pages", 65},
        {"BBM location in Main Area", 256},
        {"BBM bytes in Main Area", 513}},
       0,
       2,
       0,
       2},
      {"pages_past_the_block", 8, {{"BBM location Page within Block", 10}, {"BBM location Pages", 55}}, 10, 2, 0, 1},
      {"bytes_to_the_end_of_the_main_area",
       8,
       {{"BBM location in Main Area", 456}, {"BBM bytes in Main Area", 56}},
       0,
       2,
       456,
       56},
      // The default count would run past the block from its last page.
      {"last_page_alone", 16, {{"BBM location Page within Block", 63}}, 63, 1, 0, 2},
  };
}

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class MainAreaSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(MainAreaSettingsTest, KeepsOnlyValuesWithinTheirBounds) {
  const SettingsCase& c = GetParam();
  std::map<std::string, uint32_t> settings = QmpSettings({{0, 63, 50}});
  settings.insert(c.settings.begin(), c.settings.end());
  QmpScheme s(219, Small(c.bus_width), settings);
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SpBbm(s).m_bbm_first_page, c.first_page);
  EXPECT_EQ(SpBbm(s).m_bbm_page_count, c.page_count);
  EXPECT_EQ(SpBbm(s).m_bbm_main_offset, c.offset);
  EXPECT_EQ(SpBbm(s).m_bbm_main_bytes, c.bytes);
  EXPECT_EQ(s.Scheme()->BB_MarkGetNumPages(5), c.page_count);
  const std::vector<std::string> log = s.Host().EventLog();
  char where[128];
  char pages[64];
  std::snprintf(where, sizeof where,
                "BB location in Main Area: #%u(byte or word, depends on device, 0 based), takes #%u bytes\n",
                unsigned{c.offset}, unsigned{c.bytes});
  std::snprintf(pages, sizeof pages, "In page #%u to #%u, (0 based) of each block\n", unsigned{c.first_page},
                unsigned{c.first_page} + c.page_count - 1);
  const std::vector<std::string> expected{"If use the BBM specified BBM detection, then:\n", where, pages,
                                          "----------------------------------------------\n"};
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(SpBbm, MainAreaSettingsTest, testing::ValuesIn(SettingsCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the page checks ----------------------------------------------------------------

struct QueryCase {
  std::string name;
  uint8_t bus_width;
  uint32_t offset, bytes;
  std::map<uint32_t, uint16_t> masks;  // main entries compared; every other main mask is 0xFFFF
};

std::vector<QueryCase> QueryCases() {
  return {
      {"word_bus_default", 16, 0, 2, {{0, 0x0000}}},
      {"word_bus_three_bytes_at_10", 16, 10, 3, {{10, 0x0000}, {11, 0xFF00}}},
      {"byte_bus_three_bytes_at_5", 8, 5, 3, {{5, 0xFF00}, {6, 0xFF00}, {7, 0xFF00}}},
  };
}

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class MainAreaQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(MainAreaQueryTest, ComparesTheMarkBytesWithErasedOnes) {
  const QueryCase& c = GetParam();
  std::map<std::string, uint32_t> settings = QmpSettings({{0, 63, 50}});
  settings["BBM location Page within Block"] = 3;
  settings["BBM location in Main Area"] = c.offset;
  settings["BBM bytes in Main Area"] = c.bytes;
  const Geometry g = Small(c.bus_width);
  QmpScheme s(219, g, settings);
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(s.Scheme()->BB_QueryStyle(), 1);

  // The engine's buffers: one entry per bus word of the page; spare entries are its own.
  const uint32_t words = g.main_words + g.spare_words;
  std::vector<uint16_t> data(words, 0x1234), mask(words, 0x1234);
  int page = -1;
  EXPECT_TRUE(s.Scheme()->BB_MarkQueryPage(1, 7, page, data.data(), mask.data()));
  EXPECT_EQ(page, 4);
  for (uint32_t i = 0; i < words; ++i) {
    const bool main = i < g.main_words;
    const auto m = c.masks.find(i);
    EXPECT_EQ(data[i], main ? 0xFFFF : 0x1234) << "entry " << i;
    EXPECT_EQ(mask[i], !main ? 0x1234 : m == c.masks.end() ? 0xFFFF : m->second) << "entry " << i;
  }

  // A mismatch outside the mark counts for nothing; one at the mark marks the DUT.
  std::vector<uint16_t> result(words, 0);
  result[c.offset + 20] = 0x0F;
  s.Scheme()->BB_InitialHandleBBMark();
  EXPECT_EQ(s.Scheme()->BB_MarkAnalyzePageResult(0, 7, result.data()), 0);
  result[(c.offset + c.masks.size() - 1)] = 0x0104;
  EXPECT_EQ(s.Scheme()->BB_MarkAnalyzePageResult(1, 7, result.data()), 0x04);
}

INSTANTIATE_TEST_SUITE_P(SpBbm, MainAreaQueryTest, testing::ValuesIn(QueryCases()),
                         [](const auto& info) { return info.param.name; });

// The verdicts of a block's pages add up; the scan's start clears them all.
TEST(MainAreaScanTest, HandsTheGatheredTableToTheEngine) {
  QmpScheme s(219, Small(16), QmpSettings({{0, 63, 50}}));
  ASSERT_FALSE(s.Initialize().failed);
  BadBlockMgr& scheme = *s.Scheme();
  std::vector<uint16_t> clean(264, 0), dut0(264, 0), dut3(264, 0);
  dut0[0] = 0x01;
  dut3[0] = 0x08;
  scheme.BB_InitialHandleBBMark();
  scheme.BB_MarkAnalyzePageResult(0, 5, clean.data());
  scheme.BB_MarkAnalyzePageResult(1, 5, dut0.data());
  scheme.BB_MarkAnalyzePageResult(0, 9, dut3.data());
  scheme.BB_MarkAnalyzePageResult(1, 9, dut0.data());
  std::vector<uint8_t> table(64, 0xEE);
  EXPECT_TRUE(scheme.BB_GetBadBlockInfo(table.data()));
  std::vector<uint8_t> expected(64, 0);
  expected[5] = 0x01;
  expected[9] = 0x09;
  EXPECT_EQ(table, expected);

  scheme.BB_InitialHandleBBMark();
  EXPECT_TRUE(scheme.BB_GetBadBlockInfo(table.data()));
  EXPECT_EQ(table, std::vector<uint8_t>(64, 0));
}

TEST(MainAreaScanTest, Refusals) {
  {
    // A bus the page check has no layout for (Initialize refuses it too, but the scheme
    // stands and the engine may still ask).
    QmpScheme wide(219, Small(32), QmpSettings({{0, 63, 50}}));
    wide.Initialize();
    ASSERT_NE(wide.Scheme(), nullptr);
    std::vector<uint16_t> buffer(264, 0);
    int page = 0;
    ExpectAbort(
        wide.Host().RunOperation(sim::kHostOpNone,
                                 [&] { wide.Scheme()->BB_MarkQueryPage(0, 0, page, buffer.data(), buffer.data()); }),
        ERR_RUNTIME, "DEVICE WIDTH not supported!\n");
    ExpectAbort(wide.Host().RunOperation(sim::kHostOpNone,
                                         [&] { wide.Scheme()->BB_MarkAnalyzePageResult(0, 0, buffer.data()); }),
                ERR_RUNTIME, "DEVICE WIDTH not supported!\n");
  }

  // The scan table is the first heap block after the base's five lists.
  QmpScheme refused(219, Small(16), QmpSettings({{0, 63, 50}}));
  sim::heap::RefuseNth(6);
  ExpectInitializeRefused(refused, ERR_RUNTIME, "Not Enough Available Memory., NULL == m_BBTable\n", false);
  sim::heap::RefuseNth(0);
}

}  // namespace
}  // namespace bbm_test
