// The spare-area mark tables the skip variants keep, and which of them the engine gets.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "SkipTestSupport.h"

namespace bbm_test::skip {
namespace {

struct TableCase {
  std::string name;
  uint32_t id;
  Geometry geometry;
  Settings settings;
  uint32_t entries;  // before the terminator
  std::vector<std::pair<uint32_t, uint16_t>> codes;
  bool handed;
  friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<TableCase> TableCases() {
  const Settings area{{"Required good block area: Start block", 100}, {"Required good block area: Number of blocks", 20}};
  auto offset = [](uint32_t at, std::optional<uint32_t> masks = std::nullopt) {
    Settings s{{"Bad Block Marker Offset", at}};
    if (masks) s["Bad Block Mark Masks"] = *masks;
    return s;
  };
  return {
      {"special_mark_x8_offset0", 60, LargePage8(), offset(0), 31, {{0, 3}, {5, 3}}, true},
      {"special_mark_x16_offset7_masks2", 60, ThisDevice(), offset(7, 2), 31, {{0, 5}, {5, 5}, {7, 5}}, true},
      {"special_mark_x16_masks1", 60, ThisDevice(), offset(9, 1), 31, {{0, 3}, {5, 3}, {9, 3}}, true},
      {"special_mark_x16_masks9", 60, ThisDevice(), offset(7, 9), 31, {}, true},
      {"special_mark_x16_offset30", 60, ThisDevice(), offset(30), 31, {{0, 1}, {5, 1}, {30, 1}}, true},
      {"ombrisk_x8", 88, LargePage8(), {}, 63, {{5, 4}, {21, 4}, {37, 4}, {53, 4}}, false},
      {"ombrisk_x16", 88, LargePage16(), {}, 63, {{0, 1}}, false},
      {"rgb_x8", 94, LargePage8(), area, 63, {{5, 3}}, false},
      {"rgb_x16", 94, LargePage16(), area, 63, {{0, 1}}, false},
      {"drommel_x8", 150, LargePage8(), {}, 63, {{5, 3}}, true},
      {"sdkt4c_x16", 146, ThisDevice(), {}, 6, {{0, 3}, {1, 3}, {5, 3}}, true},
      {"sdkt4c_x8", 146, LargePage8(), {}, 6, {{0, 3}, {1, 3}, {5, 3}}, true},
  };
}

class SkipMarkTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(SkipMarkTableTest, HoldsTheSchemesCodes) {
  const TableCase& c = GetParam();
  SchemeBench bench(SetupFor(c.id, c.geometry, {}, c.settings));
  ASSERT_TRUE(bench.Initialize()) << bench.LastAbort()->Text();
  std::vector<uint16_t> expected(c.entries, 0);
  for (const auto& [entry, code] : c.codes) expected.at(entry) = code;
  const uint16_t* table = bench.Scheme()->GetSpecialBBmark();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(TableCodes(table), expected);
  EXPECT_EQ(bench.Scheme()->HasSpecialBBmark(), c.handed);
  // A second Initialize keeps the table as it is.
  ASSERT_FALSE(bench.Host().RunOperation(sim::kHostOpNone, [&] { bench.Scheme()->Initialize(); }).failed);
  EXPECT_EQ(bench.Scheme()->GetSpecialBBmark(), table);
  EXPECT_EQ(TableCodes(table), expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, SkipMarkTableTest, testing::ValuesIn(TableCases()),
                         CaseName());

// The host refuses the table: some schemes cannot go on, the others go on without one
// and then hand the engine nothing.
struct RefusedTableCase {
  uint32_t id;
  Geometry geometry;
  Settings settings;
  bool raises;
  friend void PrintTo(const RefusedTableCase& c, std::ostream* os) { *os << "id " << c.id; }
};

class SkipRefusedTableTest : public testing::TestWithParam<RefusedTableCase> {};

TEST_P(SkipRefusedTableTest, RaisesOrGoesOnWithoutATable) {
  const RefusedTableCase& c = GetParam();
  BenchSetup setup = SetupFor(c.id, c.geometry, {}, c.settings);
  setup.configure_host = [](sim::HostConfig& config) { config.mem_fail_call = 1; };
  SchemeBench bench(setup);
  const bool initialized = bench.Initialize();
  EXPECT_EQ(bench.Host().Memory().Refused(), 1u);
  if (c.raises) {
    ASSERT_FALSE(initialized);
    EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
    EXPECT_EQ(bench.LastAbort()->message, "No Enough Memory!");
    return;
  }
  ASSERT_TRUE(initialized) << bench.LastAbort()->Text();
  EXPECT_EQ(bench.Scheme()->GetSpecialBBmark(), nullptr);
  EXPECT_FALSE(bench.Scheme()->HasSpecialBBmark());
  EXPECT_TRUE(bench.PowerUp());
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, SkipRefusedTableTest,
    testing::Values(RefusedTableCase{60, ThisDevice(), {{"Bad Block Marker Offset", 7}}, true},
                    RefusedTableCase{150, LargePage8(), {}, true}, RefusedTableCase{88, LargePage8(), {}, false},
                    RefusedTableCase{94, LargePage8(),
                                     {{"Required good block area: Start block", 100},
                                      {"Required good block area: Number of blocks", 20}},
                                     false},
                    RefusedTableCase{146, ThisDevice(), {}, false}),
    SchemeIdName());

}  // namespace
}  // namespace bbm_test::skip
