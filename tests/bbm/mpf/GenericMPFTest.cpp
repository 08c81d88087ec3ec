// The generic partition scheme: the selection of exactly the data blocks, partitions in
// any order, and its own checks of the settings.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "SchemeRows.h"

namespace bbm_test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr Partition kUnused{kNone, kNone, 0};

struct Mapped {
  uint32_t dut;
  uint32_t logical;
  uint32_t phys;
};

struct SelectionCase {
  std::string name;
  std::vector<Partition> partitions;
  std::string selection;
  std::array<std::vector<uint32_t>, 4> bad;
  std::vector<Mapped> mapped;
};

std::vector<SelectionCase> SelectionCases() {
  return {
      {"only_partition_3",
       {kUnused, kUnused, {100, 199, 90}},
       "0..1023 100..189+ ",
       {},
       {{0, 100, 100}, {2, 189, 189}}},
      // Each partition keeps its own blocks, whatever the order they are given in.
      {"descending",
       {{500, 599, 50}, {0, 99, 90}},
       "0..1023 500..549+ 0..89+ ",
       {{{}, {500, 501}, {}, {3}}},
       {{1, 500, 502}, {1, 549, 551}, {1, 0, 0}, {3, 3, 4}, {3, 89, 90}, {3, 500, 500}}},
      {"data_end_at_device", {{1000, 1023, 24}}, "0..1023 1000..1023+ ", {}, {{0, 1023, 1023}}},
      {"start_at_device_without_data", {{1024, 1023, 0}, {0, 9, 5}}, "0..1023 0..4+ ", {}, {{0, 4, 4}}},
  };
}

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class GenericSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(GenericSelectionTest, SelectsExactlyTheDataBlocks) {
  const SelectionCase& c = GetParam();
  QmpScheme s(116, ThisDevice(), QmpSettings(c.partitions));
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), c.selection);
  const sim::OperationOutcome up = s.PowerUp(c.bad);
  ASSERT_FALSE(up.failed) << AbortText(up);
  for (const Mapped& m : c.mapped)
    EXPECT_EQ(s.Translate(m.logical)[m.dut], m.phys) << "DUT" << m.dut << " logical " << m.logical;
}

INSTANTIATE_TEST_SUITE_P(Generic, GenericSelectionTest, testing::ValuesIn(SelectionCases()),
                         [](const auto& info) { return info.param.name; });

struct GenericRefusal {
  std::string name;
  std::vector<Partition> partitions;
  std::string message;
};

std::vector<GenericRefusal> GenericRefusals() {
  const std::string invalid = "Invalid partition setting: ";
  return {
      {"start_with_the_sign_bit", {{0x80000000u, kNone, 0}}, "Partition Start Address is invalid value."},
      {"start_past_the_device", {{0, 9, 5}, {1025, kNone, 0}}, "Partition Start Address is invalid value."},
      {"data_past_the_device", {{1000, 1023, 25}}, "Partition Length is invalid value."},
      // Start + Length wraps round in 32 bits to a block inside the device.
      {"data_end_wrapping_round", {{10, 1023, 0xFFFFFFF8u}}, "Partition Length is invalid value."},
      {"length_above_the_partition", {{0, 9, 20}}, invalid + "QMP Partition 1 Length"},
      {"partitions_meeting", {{0, 99, 90}, {200, 299, 50}, {50, 149, 50}}, invalid + "QMP Partition 3 Start"},
  };
}

void PrintTo(const GenericRefusal& c, std::ostream* os) { *os << c.name; }

class GenericRefusalTest : public testing::TestWithParam<GenericRefusal> {};

TEST_P(GenericRefusalTest, RefusesBeforeSelectingAnything) {
  const GenericRefusal& c = GetParam();
  QmpScheme s(116, ThisDevice(), QmpSettings(c.partitions));
  ExpectInitializeRefused(s, ERR_RUNTIME, c.message, true);
}

INSTANTIATE_TEST_SUITE_P(Generic, GenericRefusalTest, testing::ValuesIn(GenericRefusals()),
                         [](const auto& info) { return info.param.name; });

// A partition left without a used one before it is no refusal here, nor no partition at
// all: nothing is then programmed.
TEST(GenericAcceptanceTest, NoPartitionSelectsNothing) {
  QmpScheme s(114, ThisDevice(), QmpSettings({}));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), "0..1023 ");
  ASSERT_FALSE(s.PowerUp({}).failed);
  EXPECT_EQ(s.Translate(0)[0], kNone);
}

}  // namespace
}  // namespace bbm_test
