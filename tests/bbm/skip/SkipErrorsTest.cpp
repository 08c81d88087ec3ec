// The skip variants' refusals of bad input, and what they leave behind.
#include <gtest/gtest.h>

#include "BenchHost.h"
#include "ErrorCodes.h"
#include "SkipTestSupport.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"

namespace bbm_test::skip {
namespace {

const Settings kArea{{"Required good block area: Start block", 100}, {"Required good block area: Number of blocks", 20}};

struct BadInputCase {
  std::string name;
  uint32_t id;
  Geometry geometry;
  Settings settings;
  std::string message;
  friend void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<BadInputCase> BadInputCases() {
  const Geometry dev = ThisDevice();
  const Geometry large = LargePage8();
  const std::string small_page = "Only Large page devices supportted by this BBM now";
  const std::string few_blocks = "Device does not contain the correct number of blocks for this method";
  return {
      {"special_mark_offset_missing", 60, dev, {}, "Missing parameter: Bad Block Marker Offset"},
      {"special_mark_offset_31", 60, dev, {{"Bad Block Marker Offset", 31}}, "Bad Block Marker Offset exceeds mark table size."},
      {"special_mark_offset_huge", 60, dev, {{"Bad Block Marker Offset", 0xFFFFFFFFu}},
       "Bad Block Marker Offset exceeds mark table size."},
      {"zone1000_marker_offset_without_2048_words", 21, Zoned(2048), {{"Bad Block Marker Offset", 1}},
       "Invalid setting for \"BB Marker Offset\""},
      {"zone1000_below_one_zone", 21, Zoned(1023), {}, few_blocks},
      {"zone2_below_one_zone", 54, Zoned(1023), {}, few_blocks},
      {"rgb_start_missing", 94, large, {{"Required good block area: Number of blocks", 20}},
       "Missed Special Feature 'Required good block area: Start block'"},
      {"rgb_number_missing", 94, large, {{"Required good block area: Start block", 100}},
       "Missed Special Feature 'Required good block area: Number of blocks'"},
      {"rgb_area_beyond_device", 94, large,
       {{"Required good block area: Start block", 1000}, {"Required good block area: Number of blocks", 30}},
       "NeededGoodBlock area exceeds device size."},
      {"private_area_missing", 107, large, {}, "Missed Special Feature 'Blocks of Private Area'"},
      {"private_area_over_budget", 107, large, {{"Blocks of Private Area", 1005}},
       "the value of 'Blocks of Private Area' is over range!"},
      {"ombrisk_small_spare", 88, dev, {}, small_page},
      {"rgb_small_spare", 94, dev, kArea, small_page},
      {"private_area_small_spare", 107, dev, {{"Blocks of Private Area", 100}}, small_page},
      {"drommel_x16", 150, LargePage16(), {}, "device data width specified niether 16 nor 8!?"},
  };
}

class SkipBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(SkipBadInputTest, RaisesAtInitialize) {
  const BadInputCase& c = GetParam();
  SchemeBench bench(SetupFor(c.id, c.geometry, {}, c.settings));
  ASSERT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench.LastAbort()->message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipBadInputTest, testing::ValuesIn(BadInputCases()),
                         CaseName());

// Every scheme with settings it accepts.
struct SchemeCase {
  uint32_t id;
  Geometry geometry;
  Settings settings;
  std::vector<std::string> dtor_trace;  // the destructor's lines, in order
  friend void PrintTo(const SchemeCase& c, std::ostream* os) { *os << "id " << c.id; }
};

std::vector<SchemeCase> SchemeCases() {
  const Geometry dev = ThisDevice();
  const Geometry large = LargePage8();
  auto own = [](std::string cls) { return std::vector<std::string>{cls + ": dtor", "BadBlockMgr: dtor"}; };
  auto skip = [](std::string cls) {
    return std::vector<std::string>{cls + ": dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"};
  };
  return {
      {60, dev, {{"Bad Block Marker Offset", 7}}, own("BBMgr_Skip_BBMark")},
      {21, Zoned(1024), {}, own("BBMgr_1000_Logical_Block_Skip")},
      {54, Zoned(1024), {}, own("BBMgr_2_1000_LogBlock_Skip")},
      {88, large, {}, own("BBMgr_Skip_Ombrisk")},
      {94, large, kArea, own("BBMgr_Skip_RGB")},
      {98, dev, {}, own("BBMgr_Skip_MLC")},
      {138, dev, {}, own("BBMgr_Skip_MLC2")},
      {176, dev, {}, own("BBMgr_Skip_MLC4")},
      {186, dev, {}, own("BBMgr_Skip_MLC5")},
      {107, large, {{"Blocks of Private Area", 100}}, own("BBMgr_Skip_PRA")},
      {150, large, {}, own("BBMgr_Drommel_Nav_Skip")},
      {23, dev, {}, own("BBMgr_Vessin_Nav_Skip")},
      {146, dev, {}, {"BBMgr_OVR_SDKT4C:\tdtor", "BadBlockMgr: dtor"}},
      {139, dev, {}, own("BBMgr_Skip_MLC3")},
      {192, dev, {}, own("BBMgr_Skip_Monahans_ECC")},
      {209, dev, {}, skip("BBMgr_Block0OnlyType")},
      {251, dev, {}, skip("BBMgr_Skip_BCH24EC")},
      {254, dev, {}, skip("BBMgr_Skip_with_Check_image_ECC")},
  };
}

// The scheme built and initialised as the engine's first Initialize does, then given
// back; heap_refusal: the n-th kernel-heap allocation from the start is refused.
struct Teardown {
  std::optional<sim::AbortRecord> abort;
  uint64_t host_bytes_left = 0;
  uint32_t heap_bytes_left = 0;
  std::vector<std::string> dtor_trace;
};

Teardown BuildAndDelete(const SchemeCase& c, uint32_t heap_refusal) {
  sim::HostConfig config;
  config.values = c.settings;
  config.values["Bad block handling type"] = c.id;
  config.image.assign(c.geometry.PageBytes(), 0xFF);
  BenchHost bench(config);
  BadBlockMgr::BB_SCHEME_PARAMS params = c.geometry.Params(&bench.Host());
  const uint32_t heap_before = sim::heap::InUse();
  BadBlockMgr* scheme = nullptr;
  sim::heap::RefuseNth(heap_refusal);
  const sim::OperationOutcome outcome = bench.Host().RunOperation(sim::kHostOpNone, [&] {
    scheme = BadBlockMgr::Construct(&params, nullptr);
    scheme->Initialize();
  });
  sim::heap::RefuseNth(0);
  Teardown t;
  if (outcome.failed) t.abort = outcome.abort;
  sim::trace::Clear();
  if (scheme) scheme->DeleteObj();
  for (const std::string& line : sim::trace::Lines())
    if (line.find("dtor") != std::string::npos) t.dtor_trace.push_back(line);
  t.host_bytes_left = bench.Host().Memory().BytesInUse();
  t.heap_bytes_left = sim::heap::InUse() - heap_before;
  return t;
}

class SkipTeardownTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(SkipTeardownTest, GivesEverythingBackWithItsOwnTrace) {
  const Teardown t = BuildAndDelete(GetParam(), 0);
  ASSERT_FALSE(t.abort) << t.abort->Text();
  EXPECT_EQ(t.dtor_trace, GetParam().dtor_trace);
  EXPECT_EQ(t.host_bytes_left, 0u);
  EXPECT_EQ(t.heap_bytes_left, 0u);
}

// Each refusal in turn, up to the first run that needs none: a clean error or a
// scheme that goes on, and nothing kept afterwards.
TEST_P(SkipTeardownTest, SurvivesEveryRefusedHeapAllocation) {
  uint32_t refusals = 0;
  for (uint32_t n = 1;; ++n) {
    ASSERT_LT(n, 32u) << "still refused after 31 allocations";
    const Teardown t = BuildAndDelete(GetParam(), n);
    EXPECT_EQ(t.host_bytes_left, 0u) << "refusal " << n;
    EXPECT_EQ(t.heap_bytes_left, 0u) << "refusal " << n;
    if (!t.abort) break;
    ++refusals;
    EXPECT_EQ(t.abort->code, ERR_RUNTIME) << "refusal " << n;
    EXPECT_EQ(t.abort->message, "No Enough Memory!") << "refusal " << n;
  }
  EXPECT_GT(refusals, 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SkipTeardownTest, testing::ValuesIn(SchemeCases()), SchemeIdName());

// A bus neither 8 nor 16 bits wide (which the bench cannot build) has no mark table.
struct WidthCase {
  uint32_t id;
  Settings settings;
  std::string message;
  friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << "id " << c.id; }
};

class SkipBusWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(SkipBusWidthTest, RefusesTheWidthAndKeepsNothing) {
  Geometry g = LargePage8();
  g.bus_width = 32;
  const Teardown t = BuildAndDelete({GetParam().id, g, GetParam().settings, {}}, 0);
  ASSERT_TRUE(t.abort);
  EXPECT_EQ(t.abort->code, ERR_RUNTIME);
  EXPECT_EQ(t.abort->message, GetParam().message);
  EXPECT_EQ(t.host_bytes_left, 0u);
  EXPECT_EQ(t.heap_bytes_left, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, SkipBusWidthTest,
    testing::Values(WidthCase{60, {{"Bad Block Marker Offset", 7}}, "device data width specified niether 16 nor 8!?"},
                    WidthCase{88, {}, "device data width specified niether 16 nor 8!?"},
                    WidthCase{94, kArea, "device data width specified niether 16 nor 8!?"},
                    WidthCase{146, {}, "device\tdata width specified niether 16\tnor\t8!?"}),
    SchemeIdName());

}  // namespace
}  // namespace bbm_test::skip
