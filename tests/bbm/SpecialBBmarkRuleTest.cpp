// The mark-table rule and the fixed tables, built straight on a host: the variants the
// partition schemes choose between, and what a table looks like after a refusal.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ErrorCodes.h"
#include "SchemeRows.h"
#include "SpecialBBmarkRule.h"
#include "host/SimHost.h"

namespace bbm_test {
namespace {

using Build = std::function<void(FlashProgAPI*, SpecialBBmarkTable&)>;

// entries counts the terminator, marks leaves it out. abort and entries are independent: a refusal
// may leave a table behind, and a failed allocation leaves none without raising an abort.
struct TableCase {
  std::string name;
  Build build;
  uint32_t entries;                    // 0: no table afterwards
  std::map<uint32_t, uint16_t> marks;  // every other entry before the terminator is 0
  std::optional<ExpectedAbort> abort;
  std::function<void(sim::HostConfig&)> host;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// The lambda runs after this call has returned, so it holds its own copy of the rule.
// width_message stays a pointer and must outlive the cases, as string literals and constants do.
Build Rule(uint32_t entries, uint32_t bus_bytes, uint32_t main_words, uint32_t valid = 0, uint32_t offset = 0,
           bool at_5_only = false, const char* width_message = kSpecialBBmarkWidthMessage) {
  const SpecialBBmarkRule rule{.entries = entries,
                               .bus_bytes = bus_bytes,
                               .main_words = main_words,
                               .valid = valid,
                               .offset = offset,
                               .byte_mark_at_5_only = at_5_only,
                               .width_message = width_message};
  return [rule](FlashProgAPI* api, SpecialBBmarkTable& table) { SpecialBBmarkRuleBuild(api, table, rule, "Test"); };
}

// fixed is held by reference, so the object passed must outlive the test cases. The other two
// parameters are captured by value because they end with this call.
Build Fixed(const SpecialBBmarkFixed& fixed, uint32_t bus_bytes,
            const char* width_message = kSpecialBBmarkWidthMessage) {
  return [&fixed, bus_bytes, width_message](FlashProgAPI* api, SpecialBBmarkTable& table) {
    SpecialBBmarkFixedBuild(api, table, fixed, bus_bytes, width_message, "Test");
  };
}

std::vector<TableCase> TableCases() {
  const ExpectedAbort offset{ERR_RUNTIME, "Bad Block Marker Offset exceeds mark table size."};
  // Messages are compared letter for letter, so their spelling is part of the expected result.
  const ExpectedAbort width{ERR_RUNTIME, "device data width specified niether 16 nor 8!?"};
  // The order of the builders' steps shows in the expected tables. The fixed builder checks the
  // bus width before it allocates (entries 0), the rule builder after (16 entries, all zero). An
  // offset refusal comes after entry 0 is marked. With 16 entries index 15 is the terminator, so
  // offset 15 is refused like 100000; with 4 entries the mark at entry 5 is already out of range.
  return {
      {"fixed_7_byte_bus", Fixed(kSpecialBBmarkFixed7, 1), 7, {{0, 3}, {5, 3}}, {}, {}},
      {"fixed_7_word_bus", Fixed(kSpecialBBmarkFixed7, 2), 7, {{0, 1}, {5, 1}}, {}, {}},
      {"fixed_55_byte_bus", Fixed(kSpecialBBmarkFixed55, 1), 55, {{0, 3}, {52, 3}, {53, 3}}, {}, {}},
      {"fixed_29_word_bus", Fixed(kSpecialBBmarkFixed55, 2), 29, {{0, 1}, {26, 1}, {27, 1}}, {}, {}},
      {"fixed_width_refused_before_allocating", Fixed(kSpecialBBmarkFixed55, 4), 0, {}, width, {}},
      {"fixed_width_in_the_schemes_spelling",
       Fixed(kSpecialBBmarkFixed7, 4, "device data width specified nither 16 nor 8!?"),
       0,
       {},
       ExpectedAbort{ERR_RUNTIME, "device data width specified nither 16 nor 8!?"},
       {}},
      {"fixed_allocation_refused",
       Fixed(kSpecialBBmarkFixed7, 1),
       0,
       {},
       {},
       [](sim::HostConfig& c) { c.mem_fail_call = 1; }},
      {"entries_chosen_by_the_scheme", Rule(64, 1, 512), 64, {{0, 3}, {5, 3}}, {}, {}},
      {"byte_mark_at_5_only_on_512_words", Rule(16, 1, 512, 0, 0, true), 16, {{5, 3}}, {}, {}},
      {"byte_mark_at_5_only_on_2048_words", Rule(64, 1, 2048, 1, 9, true), 64, {{0, 3}, {9, 3}}, {}, {}},
      // Refusals keep the table as built so far, terminator in place, for the owner to free.
      {"offset_on_terminator", Rule(16, 2, 1024, 1, 15), 16, {{0, 1}}, offset, {}},
      {"offset_far_past_the_table", Rule(16, 2, 1024, 1, 100000), 16, {{0, 1}}, offset, {}},
      {"spare_too_small_for_entry_5", Rule(4, 2, 256), 4, {{0, 1}}, offset, {}},
      {"rule_width_refused_table_kept", Rule(16, 4, 1024), 16, {}, width, {}},
      {"rule_allocation_refused", Rule(64, 2, 1024, 1, 5), 0, {}, {}, [](sim::HostConfig& c) { c.mem_fail_call = 1; }},
  };
}

class SpecialBBmarkRuleTest : public testing::TestWithParam<TableCase> {};

TEST_P(SpecialBBmarkRuleTest, BuildsTheTable) {
  const TableCase& c = GetParam();
  sim::HostConfig config;
  if (c.host) c.host(config);
  sim::SimHost host(config);
  SpecialBBmarkTable table = nullptr;
  // table lives outside the operation, so what was built before an abort can still be examined and
  // freed.
  const sim::OperationOutcome outcome = host.RunOperation(sim::kHostOpNone, [&] { c.build(&host, table); });
  if (c.abort) {
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.abort->code, c.abort->code);
    // The message is dereferenced unchecked: a case here that expects an abort must also give its
    // message.
    EXPECT_EQ(outcome.abort->message, *c.abort->message);
  } else {
    EXPECT_FALSE(outcome.failed) << outcome.abort->Text();
  }
  if (c.entries == 0) {
    EXPECT_EQ(table, nullptr);
  } else {
    ASSERT_NE(table, nullptr);
    // The length leaves out the terminator: 16 entries give 15. It is asserted so that the loop
    // below cannot read past a shorter table.
    ASSERT_EQ(SpecialBBmarkTableLength(table), c.entries - 1);
    for (uint32_t i = 0; i < c.entries - 1; ++i) {
      const auto mark = c.marks.find(i);
      EXPECT_EQ(table[i], mark == c.marks.end() ? 0 : mark->second) << "entry " << i;
    }
  }
  // Runs for a null table as well; zero bytes in use then shows that neither a refusal nor a
  // failed allocation left memory behind.
  SpecialBBmarkTableFree(&host, table);
  EXPECT_EQ(host.Memory().BytesInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, SpecialBBmarkRuleTest, testing::ValuesIn(TableCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bbm_test
