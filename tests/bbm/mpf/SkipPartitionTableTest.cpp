// The pair-skipping scheme with table pages: settings, the pair skip in its areas, the
// free area, the bad-pair count, the table pages with their codes, refusals.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "SkipPartitionTableRows.h"
#include "ecc/Bch.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/BBMgr_Skip_Partition_Table.h"

namespace bbm_test {
namespace {

// Drives the pair-skipping scheme through QmpScheme: a test builds it from a geometry and the four
// area settings, runs Initialize, then PowerUp with one list of bad blocks per DUT. After that it
// reads block translation, counters and maps, or asks PageDataGet for a page and checks the bytes
// and the data mode. The order matters, since the per-DUT maps and the table entries depend on the
// bad blocks given to PowerUp. DUTs without bad blocks serve as controls beside the one that has
// them. The refusal cases stop at Initialize, and the last test follows destruction.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The cast is unchecked, so it holds only while the QmpScheme was built with the scheme number
// used throughout these tests.
BBMgr_Skip_Partition_Table& Spwt(QmpScheme& s) { return *static_cast<BBMgr_Skip_Partition_Table*>(s.Scheme()); }

// A failed outcome need not carry an abort, so the abort is tested before its text is read.
std::string AbortText(const sim::OperationOutcome& o) { return o.abort ? o.abort->Text() : "no abort"; }

// Reads a 32-bit little-endian table entry: bytes 4E 01 00 00 give 0x14E = 334. The top byte is
// cast first because a uint8_t promotes to int, where a shift by 24 could reach the sign bit. The
// caller keeps offset + 3 inside the page.
uint32_t Entry(const uint8_t* page, uint32_t offset) {
  return page[offset] | page[offset + 1] << 8 | page[offset + 2] << 16 | static_cast<uint32_t>(page[offset + 3]) << 24;
}

// ---- settings -----------------------------------------------------------------------------

// The defaults on a device of 4096 blocks: the table partition at 64, 3776 blocks long,
// data from 112, the last 208 blocks free; the system area 0..63 is not programmed.
TEST(SpwtSettingsTest, DefaultsLeaveTheSystemAreaOut) {
  // Empty settings make the scheme fall back on its defaults.
  Geometry g = TablePageGeometry(4096, 4);
  QmpScheme s(183, g, {});
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  const auto& log = s.Host().EventLog();
  // Fatal on purpose: with fewer than two lines, size() - 2 would wrap round and index far outside
  // the log.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2],
            "Partition 0 nStart Block = 0x0, Length = 0x0, Free Block Num = 0xD0, Data Start block = 0x70\n");
  EXPECT_EQ(log.back(),
            "Partition 1 nStart Block = 0x40, Length = 0xec0, Free Block Num = 0xD0, Data Start block = 0x70\n");
  std::vector<RecordingHost::Selection> expected;
  // Blocks 0..63 are deselected one by one, and a single commit follows the last of them.
  for (uint32_t b = 0; b < 64; ++b) expected.push_back({false, 1, b, 0});
  expected.push_back({true, 0, 0, 0});
  EXPECT_EQ(s.Recorder().Selections(), expected);
  // 4096 - 208 = 3888: programming runs up to the free area, past the table partition's own end at
  // 64 + 3776 = 3840.
  EXPECT_EQ(s.Scheme()->NumBlocksProgGet(), 3888u);
}

// ---- the pair skip -------------------------------------------------------------------------

TEST(SpwtMapTest, BadBlockMovesItsPairAndEveryLaterPairOfTheArea) {
  // System area 0..15, table partition 16..47, free area from 48. Block 11 is bad on DUT 1, so
  // pair 10-11 is skipped and logical 10 lands on 12. Logical 16 still maps to 16, because the
  // skip starts afresh at the table partition.
  QmpScheme s(183, TablePageGeometry(64, 4), SpwtSettings({16, 32, 20, 16}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {11}, {}, {}}}).failed);
  for (const auto& [logical, phys] :
       std::vector<std::pair<uint32_t, uint32_t>>{{9, 9}, {10, 12}, {11, 13}, {12, 14}, {15, 17}, {16, 16}, {47, 47}}) {
    EXPECT_EQ(s.Translate(logical)[1], phys) << "logical " << logical;
    // DUT 0 has no bad block, so its mapping must stay the identity whatever DUT 1 needs.
    EXPECT_EQ(s.Translate(logical)[0], logical) << "logical " << logical;
  }
}

struct CountCase {
  // Bad blocks given to DUT 2 only.
  std::vector<uint32_t> bad;
  // Expected number of blocks lost, counted in whole pairs and therefore even.
  uint32_t count;
};

// Pairs start on even blocks here. 200 and 201 share one pair and cost 2 blocks; 201 and 202 fall
// into pairs 200-201 and 202-203 and cost 4. Block 10 lies below the table start at 16, so {10,
// 200} costs just 2.
TEST(SpwtMapTest, BadPairsCountTwiceAboveTheTableStart) {
  for (const CountCase& c : std::vector<CountCase>{{{200, 201}, 2}, {{201, 202}, 4}, {{10, 200}, 2}, {{}, 0}}) {
    QmpScheme s(183, TablePageGeometry(256, 4), SpwtSettings({16, 200, 20, 16}));
    ASSERT_FALSE(s.Initialize().failed);
    ASSERT_FALSE(s.PowerUp({{{}, {}, c.bad, {}}}).failed);
    EXPECT_EQ(Spwt(s).m_bad_count[2], c.count) << testing::PrintToString(c.bad);
    // Good blocks are counted from the table start to the device end: 256 - 16 = 240, less 4 for
    // {201, 202} gives 236.
    EXPECT_EQ(Spwt(s).m_good_blocks[2], 256 - 16 - c.count) << testing::PrintToString(c.bad);
  }
}

TEST(SpwtMapTest, FreeAreaContinuesThePairSkip) {
  // The table partition is 8..47 and the last 8 blocks, 56..63, are free. Bad block 57 removes
  // pair 56-57 on DUT 2, which leaves three of the four free pairs.
  QmpScheme s(183, TablePageGeometry(64, 4), SpwtSettings({8, 40, 12, 8}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {57}, {}}}).failed);
  EXPECT_EQ(Spwt(s).m_free_pairs[0], 4u);
  EXPECT_EQ(Spwt(s).m_free_pairs[2], 3u);
  const uint32_t* map = Spwt(s).m_block_map[2];
  // The pair that reaches the device end ends the area and stays stored.
  EXPECT_EQ(std::vector<uint32_t>(map + 56, map + 64), (std::vector<uint32_t>{58, 59, 60, 61, 62, 63, 64, 65}));
  EXPECT_FALSE(s.Scheme()->BBMDisturbBlankCheck());
}

// Three bad pairs push the table partition's last block past the device on DUT 1: the
// report, no free area, and no data for the blocks past the end.
TEST(SpwtMapTest, TablePartitionPastTheDeviceIsReported) {
  // The table partition 8..59 ends right at the free area. Bad blocks 20, 30 and 41 lie in three
  // different pairs, so later blocks shift by 6 and logical 59 becomes 65, beyond the last block
  // 63.
  QmpScheme s(183, TablePageGeometry(64, 4), SpwtSettings({8, 52, 12, 4}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {20, 30, 41}, {}, {}}}).failed);
  // The mask 0x02 has only DUT 1's bit set; the other DUTs are not reported.
  EXPECT_EQ(s.Host().FailReports(), (std::vector<sim::FailReportRecord>{{AlgorithmTypes::READ, 0x02, 0, 1, true}}));
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 1 on DUT3 \n"});
  EXPECT_EQ(Spwt(s).m_free_pairs[1], 0u);
  EXPECT_EQ(Spwt(s).m_free_pairs[0], 2u);
  EXPECT_EQ(s.Translate(59)[1], 65u);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());

  std::vector<uint8_t> image(TablePageGeometry(64, 4).BlockBytes(), 0xFF);
  ImagePageInfo window = ImageWindow(image, 59, uint64_t{59} * image.size());
  // Starts as GANG so that the change to SET, needed once one DUT gets no data, is visible.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  uint8_t* data[4] = {};
  ASSERT_FALSE(
      s.Host().RunOperation(sim::kHostOpNone, [&] { s.Scheme()->PageDataGet(59, 0, mode, data, window); }).failed);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(data[1], nullptr);
  // Pointer equality: block 59 lies past the table pages, so DUT 0 gets the image buffer itself
  // and not a patched copy.
  EXPECT_EQ(data[0], image.data());
}

// ---- table pages ----------------------------------------------------------------------------

// 512 blocks of 4 pages, table partition from 16, data from 300; DUT 1 has the bad pair
// 100-101. Every table page is the image page (0xFF) with the DUT's entries patched in.
class SpwtTablePageTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can rely on an initialised
  // and powered scheme.
  void SetUp() override {
    ASSERT_FALSE(scheme_.Initialize().failed);
    ASSERT_FALSE(scheme_.PowerUp({{{}, {100}, {}, {}}}).failed);
  }

  // The pages of logical block `block`, page `page`, for the four DUTs.
  std::array<std::vector<uint8_t>, 4> Pages(uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode) {
    // Refilled on each call so that every byte other than 0xFF in a returned page comes from the
    // scheme.
    image_.assign(geometry_.BlockBytes(), 0xFF);
    ImagePageInfo window = ImageWindow(image_, block, uint64_t{block} * image_.size());
    uint8_t* data[4] = {};
    const sim::OperationOutcome o = scheme_.Host().RunOperation(
        sim::kHostOpNone, [&] { scheme_.Scheme()->PageDataGet(block, page, mode, data, window); });
    // EXPECT and not ASSERT, because ASSERT's plain return does not compile in a function that
    // returns a value.
    EXPECT_FALSE(o.failed) << AbortText(o);
    std::array<std::vector<uint8_t>, 4> pages;
    // A DUT whose data pointer stays null keeps an empty vector. The bytes are copied out, so a
    // later PageDataGet cannot change pages already returned.
    for (uint32_t d = 0; d < 4; ++d)
      if (data[d]) pages[d].assign(data[d], data[d] + geometry_.PageBytes());
    return pages;
  }

  // Has to stay declared before scheme_: members are initialised in declaration order and scheme_
  // is built from it.
  Geometry geometry_ = TablePageGeometry(512, 4);
  QmpScheme scheme_{183, geometry_, SpwtSettings({16, 320, 300, 16})};
  std::vector<uint8_t> image_;
};

// Block 18 is in the second block pair of the table. With 4 pages, or 2 page pairs, per block its
// page 0 belongs to group (18 - 16) / 2 * 2 + 0 = 2, and that group starts at logical 300 + 2 * 16
// = 332.
TEST_F(SpwtTablePageTest, EvenPageCarriesFixedGroupPairAndCounts) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const auto pages = Pages(18, 0, mode);
  // The DUTs need different entries, so the mode must change from GANG to SET.
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  for (uint32_t d : {0u, 1u}) {
    const std::vector<uint8_t>& p = pages[d];
    ASSERT_EQ(p.size(), geometry_.PageBytes());
    const uint32_t shift = d == 1 ? 2 : 0;  // past the bad pair 100-101
    // The fixed entries cover logical 64, 66, ..., 110. On DUT 1, i = 17 gives 98 and i = 18 gives
    // 100 + 2 = 102.
    for (uint32_t i = 0; i < 24; ++i)
      EXPECT_EQ(Entry(p.data(), 12 + 4 * i), 64 + 2 * i + (64 + 2 * i >= 100 ? shift : 0));
    // Group 2 of block 18's first page pair: logical 332, 334, ..., 346.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Entry(p.data(), 1208 + 4 * i), 332 + 2 * i + shift) << "DUT" << d;
    // The page's own physical block. It is 18 on both DUTs because the bad pair lies further up.
    EXPECT_EQ(Entry(p.data(), 1804), 18u);
    // Good blocks from the table start: 512 - 16 = 496, and 494 on DUT 1. The next entry holds the
    // bad count, 0 or 2.
    EXPECT_EQ(Entry(p.data(), 3284), 496u - shift) << "DUT" << d;
    EXPECT_EQ(Entry(p.data(), 3288), shift) << "DUT" << d;
    // Little-endian, two zero bytes after: 332 + 2 = 0x14E.
    if (d == 1) {
      EXPECT_EQ(std::vector<uint8_t>(p.begin() + 1208, p.begin() + 1212), (std::vector<uint8_t>{0x4E, 0x01, 0, 0}));
    }
    // Patched sectors carry their codes, the others keep the image's spare bytes.
    for (uint32_t k = 0; k < 8; ++k) {
      // A code covers 515 bytes: the sector's 512 data bytes and the first 3 of its 16 spare
      // bytes. The 13 parity bytes fill the rest of that spare slice.
      std::array<uint8_t, 515> message{};
      std::copy(p.begin() + 512 * k, p.begin() + 512 * k + 512, message.begin());
      std::copy(p.begin() + 4096 + 16 * k, p.begin() + 4096 + 16 * k + 3, message.begin() + 512);
      uint8_t parity[13];
      BCH_SPWT_ParityGet(message.data(), parity);
      const std::vector<uint8_t> stored(p.begin() + 4096 + 16 * k + 3, p.begin() + 4096 + 16 * k + 16);
      // These are the sectors the entries fall into: offset 12 is in sector 0, 1208 in 2, 1804 in
      // 3, and 3284 and 3288 in 6.
      const bool coded = k == 0 || k == 2 || k == 3 || k == 6;
      EXPECT_EQ(stored, coded ? std::vector<uint8_t>(parity, parity + 13) : std::vector<uint8_t>(13, 0xFF))
          << "DUT" << d << " sector " << k;
    }
  }
}

TEST_F(SpwtTablePageTest, OddPageCarriesItsGroupOnly) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  // Block 17 page 3: group ((17 - 16) / 2) * 2 + 1 = 1.
  const auto pages = Pages(17, 3, mode);
  const std::vector<uint8_t>& p = pages[0];
  // Group 1 starts at logical 300 + 16 = 316. An odd page holds its eight entries at offset 16,
  // where an even page has them at 1208.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Entry(p.data(), 16 + 4 * i), 316 + 2 * i);
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 16), std::vector<uint8_t>(16, 0xFF));
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 48, p.begin() + 4096), std::vector<uint8_t>(4096 - 48, 0xFF));
  // Only sector 0 was patched, so only the first 16 spare bytes may differ from the image.
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 4096 + 16, p.end()), std::vector<uint8_t>(128 - 16, 0xFF));
}

// Block 24 is table start 16 + 8, the first block after the table pages. The mode starts as SET,
// so the test sees it being put back to GANG.
TEST_F(SpwtTablePageTest, BlocksPastTheTablePagesAreTheImage) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SET;
  const auto pages = Pages(24, 0, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(pages[0], std::vector<uint8_t>(geometry_.PageBytes(), 0xFF));
}

// 128 pages per block: blocks T+6 and T+7 carry table pages up to page pair 43, whose
// even page holds the free pairs; every sector of it is coded.
TEST(SpwtFreeListTest, FreeListOnItsPageOnly) {
  const Geometry g = TablePageGeometry(64, 128);
  QmpScheme s(183, g, SpwtSettings({8, 40, 12, 8}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({{{}, {}, {57}, {}}}).failed);
  std::vector<uint8_t> image(g.BlockBytes(), 0xFF);
  // Returns a copy of one DUT's page. All calls share one image buffer, so the later check that
  // block 13 still reads 0xFFFFFFFF also shows that patches do not end up in the image.
  const auto page_of = [&](uint32_t block, uint32_t page, uint32_t dut, BadBlockMgr::DATA_MODE_E& mode) {
    ImagePageInfo window = ImageWindow(image, block, uint64_t{block} * image.size());
    uint8_t* data[4] = {};
    EXPECT_FALSE(s.Host()
                     .RunOperation(sim::kHostOpNone, [&] { s.Scheme()->PageDataGet(block, page, mode, data, window); })
                     .failed);
    return std::vector<uint8_t>(data[dut], data[dut] + g.PageBytes());
  };
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  // Page 86 is the even page of pair 43. The list is a count followed by the first block of each
  // free pair: 3, then 58, 60 and 62, with the entry after them left at 0xFF bytes.
  for (uint32_t block : {14u, 15u}) {
    const std::vector<uint8_t> p = page_of(block, 86, 2, mode);
    EXPECT_EQ(Entry(p.data(), 2256), 3u);
    EXPECT_EQ(Entry(p.data(), 2260), 58u);
    EXPECT_EQ(Entry(p.data(), 2268), 62u);
    EXPECT_EQ(Entry(p.data(), 2272), 0xFFFFFFFFu);
    // Sector 7 is all 0xFF and coded.
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 4096 + 112 + 3, p.begin() + 4096 + 128),
              (std::vector<uint8_t>{0xC5, 0x27, 0xB4, 0xB1, 0xFF, 0xF9, 0xD5, 0xAA, 0x7B, 0xF6, 0xF9, 0x83, 0x43}));
  }
  // DUT 0 has no bad block, so all four pairs of its free area are listed.
  EXPECT_EQ(Entry(page_of(14, 86, 0, mode).data(), 2256), 4u);
  // Block T+5 has no free list; page pair 44 of T+6 is past the table.
  EXPECT_EQ(Entry(page_of(13, 86, 0, mode).data(), 2256), 0xFFFFFFFFu);
  // Block 13 is still a table page, with a page per DUT, although it carries no free list.
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  page_of(14, 88, 0, mode);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
}

// A 2048-byte main area of 64 pages: the fields past it are left out, the page stays its
// own size, and every page of the last two table blocks is patched.
TEST(SpwtFreeListTest, SmallPagesKeepWithinThePage) {
  const Geometry g = ThisDevice();
  QmpScheme s(183, g, SpwtSettings({16, 600, 100, 100}));
  ASSERT_FALSE(s.Initialize().failed);
  ASSERT_FALSE(s.PowerUp({}).failed);
  std::vector<uint8_t> image(g.BlockBytes(), 0xFF);
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  const auto page_of = [&](uint32_t block, uint32_t page) {
    ImagePageInfo window = ImageWindow(image, block, uint64_t{block} * image.size());
    uint8_t* data[4] = {};
    EXPECT_FALSE(s.Host()
                     .RunOperation(sim::kHostOpNone, [&] { s.Scheme()->PageDataGet(block, page, mode, data, window); })
                     .failed);
    return std::vector<uint8_t>(data[0], data[0] + g.PageBytes());
  };
  // Block T, page pair 1: group 1.
  const std::vector<uint8_t> first = page_of(16, 2);
  // Data starts at 100, so group 1 begins at logical 100 + 16 = 116.
  EXPECT_EQ(Entry(first.data(), 1208), 116u);
  EXPECT_EQ(Entry(first.data(), 12), 64u);
  // Block T+7, page pair 31: group 3 * 32 + 31 = 127, whose blocks lie past the device.
  const std::vector<uint8_t> last = page_of(23, 62);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  // Group 127 would begin at logical 100 + 127 * 16 = 2132. A block that does not exist is written
  // as 0xFFFF, which differs from the 0xFFFFFFFF of an untouched entry.
  EXPECT_EQ(Entry(last.data(), 1208), 0xFFFFu);
}

// ---- refusals ----------------------------------------------------------------------------

struct RefusalCase {
  std::string name;
  SpwtAreas areas;
  // Adjusts the simulated host; left empty where the settings alone cause the refusal.
  std::function<void(sim::HostConfig&)> host;
  std::string message;
  // Tells ExpectInitializeRefused whether a bad setting or a failed allocation is expected.
  bool settings_error;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; without it a failing case is printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SpwtRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SpwtRefusalTest, RefusesAndLeavesNothingBehind) {
  const RefusalCase& c = GetParam();
  QmpScheme s(183, TablePageGeometry(64, 4), SpwtSettings(c.areas), c.host);
  ExpectInitializeRefused(s, ERR_RUNTIME, c.message, c.settings_error);
}

// A free area of 65 exceeds the 64 blocks. A table of 49 ends at 8 + 49 = 57, one past the free
// area's start at 56; ending exactly there is accepted, as {8, 52, 12, 4} shows above. The two
// memory cases pick an allocation by its number, so they depend on the order in which Initialize
// allocates. The names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(Spwt, SpwtRefusalTest,
                         testing::Values(RefusalCase{"free_area_above_device",
                                                     {8, 40, 12, 65},
                                                     {},
                                                     "Invalid partition setting: SPWT:Free Block Numer",
                                                     true},
                                         RefusalCase{"table_into_free_area",
                                                     {8, 49, 12, 8},
                                                     {},
                                                     "Invalid partition setting: SPWT:Table Partition Block Number",
                                                     true},
                                         RefusalCase{"page_buffer_refused",
                                                     {8, 40, 12, 8},
                                                     [](sim::HostConfig& h) { h.mem_fail_call = 2; },
                                                     "No Enough Memory!",
                                                     false},
                                         RefusalCase{"map_refused",
                                                     {8, 40, 12, 8},
                                                     [](sim::HostConfig& h) { h.mem_fail_call = 6; },
                                                     "No Enough Memory!",
                                                     false}),
                         [](const auto& info) { return info.param.name; });

TEST(SpwtDestructorTest, TracesAndGivesEverythingBack) {
  QmpScheme s(183, TablePageGeometry(64, 4), SpwtSettings({8, 40, 12, 8}));
  ASSERT_FALSE(s.Initialize().failed);
  // Drops the lines traced during Initialize, leaving only those of the destructors, derived class
  // first.
  sim::trace::Clear();
  s.Destroy();
  EXPECT_EQ(sim::trace::Lines(), (std::vector<std::string>{"BBMgr_Skip_Partition_Table: dtor", "BadBlockMgr: dtor"}));
  // The host is still there after Destroy, so its memory count can show that each allocation was
  // returned.
  EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u);
}

}  // namespace
}  // namespace bbm_test
