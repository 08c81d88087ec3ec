// The QMP v2.1 schemes: the settings and their refusals, the selection with a data
// offset, the walks of both schemes, the mark table and the destructors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpV21Rows.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/QmpV21.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

std::string AbortText(const sim::OperationOutcome& o) { return o.abort ? o.abort->Text() : "no abort"; }

// ---- selection and the offset -------------------------------------------------------------

// Two blocks of offset, partition 0 on device blocks 0..99 with 98 blocks of data.
TEST(QmpV21SelectionTest, DataOffsetShiftsTheImageNotTheDevice) {
  const Geometry g = ThisDevice();
  for (uint32_t id : {115u, 266u, 182u}) {
    SCOPED_TRACE("scheme " + std::to_string(id));
    QmpScheme s(id, g, QmpV21Settings(g, {{0, 99, 98}}, 2));
    const sim::OperationOutcome init = s.Initialize();
    ASSERT_FALSE(init.failed) << AbortText(init);
    std::vector<RecordingHost::Selection> expected{
        {false, 1, 0, 0}, {false, 1, 1, 0}, {false, 1, 0, 0}, {false, 1, 1, 0}};
    for (uint32_t b = 100; b < 1024; ++b) expected.push_back({false, 1, b, 0});
    expected.push_back({true, 0, 0, 0});
    EXPECT_EQ(s.Recorder().Selections(), expected);
    EXPECT_EQ(static_cast<BBMgr_QmpV21*>(s.Scheme())->m_offset_blocks, 2u);
    ASSERT_FALSE(s.PowerUp({}).failed);
    EXPECT_EQ(s.Translate(2)[0], 0u);
    // Scheme 182 leaves partition 0's End block out (in image numbers).
    EXPECT_EQ(s.Translate(99)[3], id == 182 ? kNone : 97u);
  }
}

// ---- the walks -----------------------------------------------------------------------------

struct WalkCase {
  std::string name;
  uint32_t id;
  std::vector<Partition> partitions;
  uint32_t offset_blocks;
  std::vector<uint32_t> bad;                          // DUT 1 (socket 3)
  std::vector<std::pair<uint32_t, uint32_t>> expect;  // logical, physical on DUT 1
  std::vector<std::string> lines;                     // "Not enough" and "Block#7" lines, in order
  uint32_t reports;
  bool data_short;  // some data block has no block on DUT 1
};

std::vector<WalkCase> WalkCases() {
  const std::vector<Partition> two{{0, 99, 90}, {100, 199, 90}};
  const std::string kShort1 = "Not enough blocks in partition 1 on DUT3 \n";
  const std::string kBlock7 = "Block#7 is bad on DUT3 \n";
  std::vector<Partition> thirteen;
  for (uint32_t i = 0; i < 13; ++i) thirteen.push_back({kNone, kNone, 0});
  thirteen.push_back({300, 399, 50});
  return {
      {"skips_within_each_partition",
       115,
       two,
       0,
       {5, 150},
       {{4, 4}, {5, 6}, {89, 90}, {100, 100}, {150, 151}},
       {},
       0,
       false},
      {"shortage_leaves_the_last_data_block_out",
       115,
       two,
       0,
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110},
       {{100, 111}, {188, 199}, {189, kNone}},
       {kShort1},
       1,
       true},
      // Listed blocks in the offset below a Start do not move the data.
      {"offset_skips_inside_the_partition_only", 115, two, 2, {98, 99, 100}, {{102, 101}, {103, 102}}, {}, 0, false},
      {"partitions_beyond_sixteen", 115, thirteen, 0, {300}, {{300, 301}, {349, 350}}, {}, 0, false},
      {"first_partition_one_for_one",
       182,
       two,
       0,
       {5},
       {{4, 4}, {5, kNone}, {6, 6}, {98, 98}, {99, kNone}},
       {},
       0,
       true},
      {"first_partition_shortage_not_checked",
       182,
       {{0, 9, 10}, {10, 99, 80}},
       0,
       {2, 3},
       {{2, kNone}, {4, 4}},
       {},
       0,
       true},
      {"block_7_with_each_later_partition",
       182,
       {{0, 99, 90}, {100, 199, 90}, {200, 299, 90}},
       0,
       {7},
       {{7, kNone}, {100, 100}},
       {kBlock7, kBlock7},
       2,
       true},
      {"offset_below_start_counts", 182, two, 2, {98, 99, 100}, {{102, 103}, {103, 104}}, {}, 0, false},
  };
}

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class QmpV21WalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(QmpV21WalkTest, MapsEachPartitionAsTheSchemeWalks) {
  const WalkCase& c = GetParam();
  const Geometry g = ThisDevice();
  QmpScheme s(c.id, g, QmpV21Settings(g, c.partitions, c.offset_blocks));
  ASSERT_FALSE(s.Initialize().failed);
  const sim::OperationOutcome up = s.PowerUp({{{}, c.bad, {}, {}}});
  ASSERT_FALSE(up.failed) << AbortText(up);
  for (const auto& [logical, phys] : c.expect) EXPECT_EQ(s.Translate(logical)[1], phys) << "logical " << logical;
  EXPECT_EQ(LogLines(s.Host(), {"Not enough", "Block#7"}), c.lines);
  EXPECT_EQ(s.Host().FailReports().size(), c.reports);
  for (const sim::FailReportRecord& r : s.Host().FailReports())
    EXPECT_EQ(r, (sim::FailReportRecord{AlgorithmTypes::READ, 0x02, 0, 1, true}));
  EXPECT_EQ(s.Scheme()->BBMDisturbBlankCheck(), c.data_short);
}

INSTANTIATE_TEST_SUITE_P(QmpV21, QmpV21WalkTest, testing::ValuesIn(WalkCases()),
                         [](const auto& info) { return info.param.name; });

// ---- refusals ------------------------------------------------------------------------------

std::map<std::string, uint32_t> With(std::map<std::string, uint32_t> s, const std::string& name, uint32_t value) {
  s[name] = value;
  return s;
}

std::vector<InitRefusal> RefusalCases() {
  const Geometry g = ThisDevice();
  const auto two = QmpV21Settings(g, {{0, 99, 90}, {100, 199, 90}}, 0);
  const std::string kInvalid = "Invalid partition setting: QMP Partition ";
  auto missing = two;
  missing.erase("QMP Partition 1 Length");
  return {
      {"no_partitions",
       115,
       With(two, "QMP Max Partitions", 0),
       {},
       {},
       ERR_RUNTIME,
       "Image Error: Number of Partitions set to 0.",
       true},
      {"more_partitions_than_blocks",
       115,
       With(two, "QMP Max Partitions", 1025),
       {},
       {},
       ERR_RUNTIME,
       "Image Error: Number of Partitions exceeds device size.",
       true},
      {"half_block_offset",
       115,
       With(two, "QMP Data Offset", 64 * 1056 / 2),
       {},
       {},
       ERR_RUNTIME,
       "This algorithm only supports data beginning at a block offset.",
       true},
      {"missing_length", 115, missing, {}, {}, ERR_RUNTIME, "Missing parameter: QMP Partition 1 Length", true},
      {"end_beyond_device",
       115,
       With(two, "QMP Partition 1 End", 1025),
       {},
       {},
       ERR_RUNTIME,
       "Partition End Address exceeds device size.",
       true},
      {"length_above_size",
       115,
       With(two, "QMP Partition 0 Length", 101),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "0 Length",
       true},
      {"partitions_meet", 115, With(two, "QMP Partition 1 Start", 99), {}, {}, ERR_RUNTIME, kInvalid + "1 Start", true},
      {"image_data_past_device",
       115,
       QmpV21Settings(g, {{900, 1023, 100}}, 30),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "0 Length",
       true},
      {"mark_position_on_terminator",
       182,
       With(two, "BB Mark position", 63),
       {},
       {},
       ERR_RUNTIME,
       "BB Mark position exceeds mark table size.",
       true},
      {"bus_of_32_bits",
       115,
       QmpV21Settings(g, {{0, 99, 90}}, 0),
       [](Geometry& geo) { geo.bus_width = 32; },
       {},
       ERR_RUNTIME,
       "device data width specified niether 16 nor 8!?",
       false},
      {"map_allocation_refused",
       115,
       two,
       {},
       [](sim::HostConfig& h) { h.mem_fail_call = 3; },
       ERR_RUNTIME,
       "No Enough Memory!",
       false},
  };
}

class QmpV21RefusalTest : public testing::TestWithParam<InitRefusal> {};

TEST_P(QmpV21RefusalTest, RefusesAndLeavesNothingBehind) { ExpectInitializeRefused(GetParam()); }

INSTANTIATE_TEST_SUITE_P(QmpV21, QmpV21RefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the mark table ----------------------------------------------------------------------

struct MarkCase {
  std::string name;
  uint32_t id;
  uint8_t bus_width;
  uint32_t main_words;
  std::optional<uint32_t> position;
  std::map<uint32_t, uint16_t> marks;  // every other entry before 63 is 0
};

std::vector<MarkCase> MarkCases() {
  return {
      {"byte_bus_512_position_0", 115, 8, 512, 0, {{0, 3}, {5, 3}}},
      {"byte_bus_512_no_position", 115, 8, 512, std::nullopt, {{5, 3}}},
      {"byte_bus_2048_position_9", 115, 8, 2048, 9, {{0, 3}, {9, 3}}},
      {"word_bus_position_10_in_bytes", 115, 16, 1024, 10, {{0, 1}, {5, 1}}},
      {"word_bus_position_10_in_words", 182, 16, 1024, 10, {{0, 1}, {10, 1}}},
      {"word_bus_no_position", 182, 16, 1024, std::nullopt, {{0, 1}}},
  };
}

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class QmpV21MarkTableTest : public testing::TestWithParam<MarkCase> {};

TEST_P(QmpV21MarkTableTest, BuildsSixtyFourEntriesFromThePosition) {
  const MarkCase& c = GetParam();
  Geometry g = ThisDevice();
  g.bus_width = c.bus_width;
  g.main_words = c.main_words;
  auto settings = QmpV21Settings(g, {{0, 99, 90}}, 0);
  if (c.position) settings["BB Mark position"] = *c.position;
  QmpScheme s(c.id, g, settings);
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  ASSERT_TRUE(s.Scheme()->HasSpecialBBmark());
  const uint16_t* table = s.Scheme()->GetSpecialBBmark();
  ASSERT_EQ(SpecialBBmarkTableLength(table), 63u);
  for (uint32_t i = 0; i < 63; ++i) {
    const auto mark = c.marks.find(i);
    EXPECT_EQ(table[i], mark == c.marks.end() ? 0 : mark->second) << "entry " << i;
  }
  // A second Initialize keeps the table.
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(s.Scheme()->GetSpecialBBmark(), table);
}

INSTANTIATE_TEST_SUITE_P(QmpV21, QmpV21MarkTableTest, testing::ValuesIn(MarkCases()),
                         [](const auto& info) { return info.param.name; });

// ---- destructors ---------------------------------------------------------------------------

TEST(QmpV21DestructorTest, TracesAndGivesEverythingBack) {
  const Geometry g = ThisDevice();
  for (const auto& [id, own] : std::vector<std::pair<uint32_t, std::string>>{
           {115, "BBMgr_QualcommMPF_21: dtor"}, {266, "BBMgr_QualcommMPF_21: dtor"}, {182, "BBMgr_UV_K740_04: dtor"}}) {
    QmpScheme s(id, g, QmpV21Settings(g, {{0, 99, 90}}, 0));
    const uint32_t heap_before = sim::heap::InUse();
    ASSERT_FALSE(s.Initialize().failed);
    sim::trace::Clear();
    s.Destroy();
    EXPECT_EQ(sim::trace::Lines(),
              (std::vector<std::string>{own, "BBMgr_Qualcomm: dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"}))
        << "scheme " << id;
    EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u) << "scheme " << id;
    EXPECT_EQ(sim::heap::InUse(), heap_before) << "scheme " << id;
  }
}

}  // namespace
}  // namespace bbm_test
