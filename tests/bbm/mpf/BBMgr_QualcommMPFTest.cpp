// The QMP partition scheme and its base: withdrawal, mapping, the data bound, refusals
// and the mark table built from the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "SchemeBench.h"
#include "SchemeRows.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/BBMgr_QualcommMPF.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
const std::vector<Partition> kWorkedExample{{0, 99, 90}, {100, 599, 450}, {600, 1023, 400}};

BBMgr_QualcommMPF& Qmp(QmpScheme& s) { return *static_cast<BBMgr_QualcommMPF*>(s.Scheme()); }

// ---- withdrawal -------------------------------------------------------------------

struct WithdrawalCase {
  std::string name;
  std::vector<Partition> partitions;
  std::map<std::string, uint32_t> extra;  // over the partitions' settings
  std::vector<Withdrawn> withdrawn;
  std::vector<uint32_t> gaps;  // partitions 1, 2, ...; empty: not checked
  std::optional<ExpectedAbort> init_abort;
  std::optional<ExpectedAbort> power_up_abort;
};

// Sixteen partitions of 60 blocks, 50 of data each: the tail above the last one's data
// goes first, then the gap below it, then each gap in turn.
WithdrawalCase AllSixteenUsed() {
  WithdrawalCase c{"all_16_used_tail_first", {}, {}, {}, {}, {}, {}};
  for (uint32_t n = 0; n < 16; ++n) c.partitions.push_back({64 * n, 64 * n + 59, 50});
  c.withdrawn.push_back({15, 1023, 1010});
  for (uint32_t n = 15; n >= 1; --n) c.withdrawn.push_back({n, 64 * n - 1, 64 * (n - 1) + 50});
  return c;
}

std::vector<WithdrawalCase> WithdrawalCases() {
  return {
      {"worked_example", kWorkedExample, {}, {{3, 1023, 1000}, {2, 599, 550}, {1, 99, 90}}, {0, 10, 50, 24}, {}, {}},
      AllSixteenUsed(),
      {"first_partition_above_block_0", {{10, 99, 80}}, {}, {{1, 1023, 90}, {0, 9, 0}}, {10, 934}, {}, {}},
      {"adjacent_full_partitions", {{0, 99, 100}, {100, 199, 100}}, {}, {{2, 1023, 200}}, {0, 0, 824}, {}, {}},
      {"unused_end_above_device_refused",
       {{0, 99, 90}},
       {{"QMP Partition 5 End", 1025}},
       {},
       {},
       ExpectedAbort{ERR_RUNTIME, "Partition End Address exceeds device size."},
       {}},
      {"used_end_equal_to_device_asserts_at_power_up",
       {{900, 1024, 100}},
       {},
       {{1, 1023, 1000}, {0, 899, 0}},
       {},
       {},
       ExpectedAbort{ERR_ASSERT, "assert failed: endPart<m_dev_blocks"}},
  };
}

void PrintTo(const WithdrawalCase& c, std::ostream* os) { *os << c.name; }

class WithdrawalTest : public testing::TestWithParam<WithdrawalCase> {};

TEST_P(WithdrawalTest, WithdrawsWhatLiesOutsideTheData) {
  const WithdrawalCase& c = GetParam();
  std::map<std::string, uint32_t> settings = QmpSettings(c.partitions);
  for (const auto& [name, value] : c.extra) settings[name] = value;
  QmpScheme s(26, ThisDevice(), settings);
  const sim::OperationOutcome init = s.Initialize();
  if (c.init_abort) {
    ExpectAbort(init, c.init_abort->code, *c.init_abort->message);
    EXPECT_EQ(SelectionText(s.Recorder().Selections()), "");
    return;
  }
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), ExpectedSelection(c.withdrawn));
  EXPECT_EQ(std::count_if(s.Recorder().Selections().begin(), s.Recorder().Selections().end(),
                          [](const RecordingHost::Selection& x) { return x.commit; }),
            16);
  for (uint32_t n = 0; n < c.gaps.size(); ++n) EXPECT_EQ(Qmp(s).m_parts.m_part_gap[n], c.gaps[n]) << "partition " << n;
  const sim::OperationOutcome up = s.PowerUp({});
  if (c.power_up_abort)
    ExpectAbort(up, c.power_up_abort->code, *c.power_up_abort->message);
  else
    EXPECT_FALSE(up.failed) << AbortText(up);
}

INSTANTIATE_TEST_SUITE_P(Qmp, WithdrawalTest, testing::ValuesIn(WithdrawalCases()),
                         [](const auto& info) { return info.param.name; });

// ---- mapping ------------------------------------------------------------------------

struct Mapped {
  uint32_t dut;
  uint32_t logical;
  uint32_t phys;
};

struct MapCase {
  std::string name;
  std::array<std::vector<uint32_t>, 4> bad;
  std::vector<Mapped> expect;
  std::vector<std::string> shortages;
  std::vector<sim::FailReportRecord> reports;
};

// Partitions 0..99 and 100..199 with 90 data blocks each; this build's device.
std::vector<MapCase> MapCases() {
  return {
      {"run_at_partition_start",
       {{{100, 101, 102}, {}, {}, {}}},
       {{0, 99, 99}, {0, 100, 103}, {0, 101, 104}, {0, 189, 192}, {1, 100, 100}},
       {},
       {}},
      {"lists_per_dut",
       {{{5}, {10, 150}, {}, {99, 100}}},
       {{0, 4, 4},
        {0, 5, 6},
        {0, 89, 90},
        {1, 9, 9},
        {1, 10, 11},
        {1, 100, 100},
        {1, 150, 151},
        {1, 189, 190},
        {2, 5, 5},
        {2, 150, 150},
        // A reserve block keeps its candidate past its partition's end, stepping over
        // the next partition's bad blocks as the walk does.
        {3, 99, 101},
        {3, 100, 101}},
       {},
       {}},
      {"shortage_in_partition_2_on_dut_1",
       {{{}, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, {}, {}}},
       {{1, 100, 111}, {1, 188, 199}, {1, 189, kNone}, {1, 190, 201}, {0, 189, 189}},
       {"Not enough blocks in partition 1 on SKT 3 \n"},
       {{AlgorithmTypes::READ, 0x02, 0, 1, true}}},
  };
}

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class MapBlocksTest : public testing::TestWithParam<MapCase> {};

TEST_P(MapBlocksTest, MapsEachDutFromItsOwnList) {
  const MapCase& c = GetParam();
  QmpScheme s(26, ThisDevice(), QmpSettings({{0, 99, 90}, {100, 199, 90}}));
  ASSERT_FALSE(s.Initialize().failed);
  const sim::OperationOutcome up = s.PowerUp(c.bad);
  ASSERT_FALSE(up.failed) << AbortText(up);
  EXPECT_FALSE(s.Refused());
  for (const Mapped& m : c.expect)
    EXPECT_EQ(s.Translate(m.logical)[m.dut], m.phys) << "DUT" << m.dut << " logical " << m.logical;
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}), c.shortages);
  EXPECT_EQ(s.Host().FailReports(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Qmp, MapBlocksTest, testing::ValuesIn(MapCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the worked example through the bench -----------------------------------------

TEST(QmpBenchTest, WorkedExampleMapsAroundTheBadBlocks) {
  BenchSetup setup;
  setup.scheme_id = 26;
  setup.geometry = ThisDevice();
  setup.settings = QmpSettings(kWorkedExample);
  setup.bad[1] = {100, 101, 300};
  // Only the first blocks of partition 2 are programmed: the map is read directly.
  setup.image_blocks = 104;
  setup.configure_host = [](sim::HostConfig& c) {
    for (uint32_t b = 0; b < 100; ++b) c.selection[1][b] = false;
  };
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Run()) << bench.FailedStep() << ": " << (bench.LastAbort() ? bench.LastAbort()->Text() : "refused");
  for (const std::string& fault : bench.Faults(false)) ADD_FAILURE() << fault;

  uint32_t phys[4];
  for (const auto& [logical, expected] : std::vector<std::pair<uint32_t, uint32_t>>{
           {100, 102}, {101, 103}, {297, 299}, {298, 301}, {549, 552}, {597, 600}}) {
    bench.Scheme()->BlockNumTranslate(logical, phys);
    EXPECT_EQ(phys[1], expected) << "logical " << logical;
  }
  for (const Partition& p : kWorkedExample)
    for (uint32_t b = p.start; b <= p.end; ++b) {
      bench.Scheme()->BlockNumTranslate(b, phys);
      for (uint32_t d : {0u, 2u, 3u}) ASSERT_EQ(phys[d], b) << "DUT" << d;
    }
  EXPECT_EQ(bench.ImageBlockIn(1, 102), 100u);
  EXPECT_EQ(bench.ImageBlockIn(1, 103), 101u);
  EXPECT_EQ(bench.ImageBlockIn(0, 100), 100u);
  EXPECT_EQ(static_cast<BBMgr_QualcommMPF*>(bench.Scheme())->m_parts.m_part_bad_cnt[1][1], 3u);
  EXPECT_TRUE(bench.Host().FailReports().empty());
  EXPECT_TRUE(LogLines(bench.Host(), {"Not enough"}).empty());
}

// ---- the data bound -----------------------------------------------------------------

// Partitions 0..99 and 100..199 full of data, bad block 50 on DUT 1: logical 99 has no
// block inside partition 1 on DUT 1; the next candidate, 100, is logical 100's.
class DataBoundTest : public testing::TestWithParam<sim::ReportPolicy> {};

TEST_P(DataBoundTest, NoDataBlockLeavesItsPartition) {
  BenchSetup setup;
  setup.scheme_id = 26;
  setup.geometry.dev_blocks = setup.geometry.img_blocks = 256;
  setup.geometry.pages_per_block = 2;
  setup.geometry.max_bad_blocks = 8;
  setup.geometry.main_words = 256;
  setup.geometry.spare_words = 8;
  setup.settings = QmpSettings({{0, 99, 100}, {100, 199, 100}});
  setup.bad[1] = {50};
  setup.image_blocks = 200;
  setup.report_policy = GetParam();
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Run()) << bench.FailedStep() << ": " << (bench.LastAbort() ? bench.LastAbort()->Text() : "refused");
  for (const std::string& fault : bench.Faults(false)) ADD_FAILURE() << fault;

  for (uint32_t b : bench.Flash(1).WrittenBlocks()) EXPECT_NE(bench.ImageBlockIn(1, b), 99u) << "block " << b;
  EXPECT_EQ(bench.ImageBlockIn(1, 99), 98u);
  EXPECT_EQ(bench.ImageBlockIn(1, 100), 100u);
  for (uint32_t d : {0u, 2u, 3u}) EXPECT_EQ(bench.ImageBlockIn(d, 99), 99u) << "DUT" << d;
  EXPECT_EQ(LogLines(bench.Host(), {"Not enough"}),
            std::vector<std::string>{"Not enough blocks in partition 0 on SKT 3 \n"});
  const sim::FailReportRecord report{AlgorithmTypes::READ, 0x02, 0, 1, GetParam() == sim::ReportPolicy::kGoOn};
  EXPECT_EQ(bench.Host().FailReports(), std::vector<sim::FailReportRecord>{report});
}

INSTANTIATE_TEST_SUITE_P(Qmp, DataBoundTest, testing::Values(sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop),
                         [](const auto& info) {
                           return info.param == sim::ReportPolicy::kGoOn ? "host_goes_on" : "host_stops";
                         });

// ---- refusals -----------------------------------------------------------------------

struct RefusalCase {
  std::string name;
  std::map<std::string, uint32_t> settings;
  std::function<void(Geometry&)> geometry;
  std::function<void(sim::HostConfig&)> host;
  uint32_t code;
  std::string message;
  bool settings_error;  // nothing may be withdrawn
};

std::map<std::string, uint32_t> Without(std::map<std::string, uint32_t> settings, const std::string& name) {
  settings.erase(name);
  return settings;
}

std::map<std::string, uint32_t> With(std::map<std::string, uint32_t> settings, const std::string& name, uint32_t v) {
  settings[name] = v;
  return settings;
}

std::vector<RefusalCase> RefusalCases() {
  const auto worked = QmpSettings(kWorkedExample);
  const std::string kInvalid = "Invalid partition setting: ";
  return {
      {"missing_setting",
       Without(worked, "QMP Partition 7 End"),
       {},
       {},
       ERR_RUNTIME,
       "Missing parameter: QMP Partition 7 End",
       true},
      {"no_partition", QmpSettings({}), {}, {}, ERR_RUNTIME, kInvalid + "QMP Partition 1 Start", true},
      {"hole",
       QmpSettings({{0, 99, 90}, {kNone, kNone, 0}, {200, 299, 90}}),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "QMP Partition 3 Start",
       true},
      {"length_above_size",
       QmpSettings({{0, 99, 101}}),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "QMP Partition 1 Length",
       true},
      {"overlap",
       QmpSettings({{0, 99, 90}, {99, 199, 90}}),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "QMP Partition 2 Start",
       true},
      {"data_past_device",
       QmpSettings({{1000, kNone, 100}}),
       {},
       {},
       ERR_RUNTIME,
       kInvalid + "QMP Partition 1 Length",
       true},
      {"mark_offset_on_terminator",
       With(With(worked, "Special BB Mark Valid", 1), "Bad Block Marker Offset", 63),
       {},
       {},
       ERR_RUNTIME,
       "Bad Block Marker Offset exceeds mark table size.",
       true},
      {"main_area_1024_bytes",
       worked,
       [](Geometry& g) { g.main_words = 512; },
       {},
       ERR_RUNTIME,
       "Page Size is not supported",
       false},
      {"bus_of_32_bits",
       worked,
       [](Geometry& g) { g.bus_width = 32; },
       {},
       ERR_RUNTIME,
       "device data width specified niether 16 nor 8!?",
       false},
      {"map_allocation_refused",
       worked,
       {},
       [](sim::HostConfig& c) { c.mem_fail_call = 3; },
       ERR_RUNTIME,
       "No Enough Memory!",
       false},
  };
}

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, RefusesAndLeavesNothingBehind) {
  const RefusalCase& c = GetParam();
  Geometry g = ThisDevice();
  if (c.geometry) c.geometry(g);
  QmpScheme s(26, g, c.settings, c.host);
  const uint32_t heap_before = sim::heap::InUse();
  ExpectAbort(s.Initialize(), c.code, c.message);
  if (c.settings_error) {
    EXPECT_EQ(SelectionText(s.Recorder().Selections()), "");
  }
  s.Destroy();
  EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u);
  EXPECT_EQ(sim::heap::InUse(), heap_before);
}

INSTANTIATE_TEST_SUITE_P(Qmp, RefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return info.param.name; });

// ---- the mark table ---------------------------------------------------------------

struct MarkCase {
  std::string name;
  Geometry geometry;
  uint32_t valid;
  uint32_t offset;
  uint32_t masks;
  uint32_t entries;
  std::map<uint32_t, uint16_t> marks;  // every other entry before the terminator is 0
};

std::vector<MarkCase> MarkCases() {
  const Geometry byte_2048 = Bus(8, 2048, 64);
  const Geometry byte_512 = Bus(8, 512, 16);
  const Geometry word_256 = Bus(16, 256, 8);
  const Geometry device = ThisDevice();
  return {
      {"byte_bus_2048", byte_2048, 0, 0, 0, 64, {{0, 3}}},
      {"byte_bus_512", byte_512, 0, 0, 0, 16, {{0, 3}, {5, 3}}},
      {"word_bus_256_offset_2_masks_2", word_256, 1, 2, 2, 16, {{0, 5}, {2, 5}, {5, 5}}},
      {"this_device", device, 0, 0, 0, 64, {{0, 1}}},
      {"not_valid_ignores_offset_and_masks", device, 0, 7, 2, 64, {{0, 1}}},
      {"byte_bus_offset_0", byte_2048, 1, 0, 0, 64, {{0, 3}}},
      {"word_bus_1024_offset_4_masks_1", device, 1, 4, 1, 64, {{0, 3}, {4, 3}}},
      {"word_bus_masks_without_valid", device, 0, 0, 1, 64, {{0, 1}}},
      {"byte_bus_masks_unused", byte_512, 1, 9, 2, 16, {{0, 3}, {5, 3}, {9, 3}}},
      {"offset_before_terminator", device, 1, 62, 0, 64, {{0, 1}, {62, 1}}},
      {"offset_on_terminator_without_valid", device, 0, 63, 0, 64, {{0, 1}}},
  };
}

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class MarkTableTest : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkTableTest, BuildsTheTableFromGeometryAndSettings) {
  const MarkCase& c = GetParam();
  std::map<std::string, uint32_t> settings = QmpSettings({{0, 99, 90}});
  settings["Special BB Mark Valid"] = c.valid;
  settings["Bad Block Marker Offset"] = c.offset;
  settings["Bad Block Mark Masks"] = c.masks;
  QmpScheme s(26, c.geometry, settings);
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  ASSERT_TRUE(s.Scheme()->HasSpecialBBmark());
  ExpectMarkTable(s.Scheme()->GetSpecialBBmark(), c.entries, c.marks);
}

INSTANTIATE_TEST_SUITE_P(Qmp, MarkTableTest, testing::ValuesIn(MarkCases()),
                         [](const auto& info) { return info.param.name; });

bool AskedForAMarkSetting(const RecordingHost& host) {
  for (const std::string& name : host.SettingsAsked())
    if (name == "Special BB Mark Valid" || name == "Bad Block Marker Offset" || name == "Bad Block Mark Masks")
      return true;
  return false;
}

TEST(QmpMarkTableTest, BuiltOnceAndKept) {
  QmpScheme s(26, ThisDevice(), QmpSettings(kWorkedExample));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_TRUE(AskedForAMarkSetting(s.Recorder()));
  const uint16_t* table = s.Scheme()->GetSpecialBBmark();
  s.Recorder().Forget();
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_FALSE(AskedForAMarkSetting(s.Recorder()));
  EXPECT_EQ(s.Scheme()->GetSpecialBBmark(), table);
}

TEST(QmpMarkTableTest, RefusedTableLeavesTheEnginesOwnTest) {
  // The four maps take the first four allocations; the table is the fifth.
  QmpScheme s(26, ThisDevice(), QmpSettings(kWorkedExample), [](sim::HostConfig& c) { c.mem_fail_call = 5; });
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_FALSE(s.Scheme()->HasSpecialBBmark());
  EXPECT_EQ(s.Scheme()->GetSpecialBBmark(), nullptr);
  EXPECT_EQ(s.Host().Memory().Refused(), 1u);
}

// ---- the base scheme ------------------------------------------------------------------

// Scheme 6 is Skip under its own id: the same chips as scheme 1 for every pattern.
TEST(QualcommTest, LaysOutAsSkip) {
  for (const BadPattern& pattern : StandardBadPatterns(Geometry{})) {
    if (pattern.overflows) continue;
    std::vector<std::vector<std::pair<uint32_t, std::optional<uint32_t>>>> layouts;
    for (uint32_t id : {1u, 6u}) {
      BenchSetup setup;
      setup.scheme_id = id;
      setup.bad = pattern.bad;
      setup.active_duts = pattern.active_duts;
      SchemeBench bench(setup);
      ASSERT_TRUE(bench.Run()) << pattern.name << " scheme " << id;
      std::vector<std::pair<uint32_t, std::optional<uint32_t>>> layout;
      for (uint32_t d = 0; d < 4; ++d)
        for (uint32_t b : bench.Flash(d).WrittenBlocks()) layout.emplace_back(d << 16 | b, bench.ImageBlockIn(d, b));
      layouts.push_back(layout);
    }
    EXPECT_EQ(layouts[0], layouts[1]) << pattern.name;
    EXPECT_FALSE(layouts[0].empty()) << pattern.name;
  }
}

TEST(QualcommTest, DestructorsTraceDownTheClassTree) {
  struct Case {
    uint32_t id;
    std::vector<std::string> lines;
  };
  for (const Case& c :
       {Case{6, {"BBMgr_Qualcomm: dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"}},
        Case{26, {"BBMgr_QualcommMPF: dtor", "BBMgr_Qualcomm: dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"}}}) {
    QmpScheme s(c.id, ThisDevice(), QmpSettings(kWorkedExample));
    ASSERT_FALSE(s.Initialize().failed);
    sim::trace::Clear();
    s.Destroy();
    EXPECT_EQ(sim::trace::Lines(), c.lines) << "scheme " << c.id;
    EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u) << "scheme " << c.id;
  }
}

}  // namespace
}  // namespace bbm_test
