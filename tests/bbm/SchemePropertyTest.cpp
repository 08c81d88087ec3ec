// Every registered scheme of the catalogue over its bench rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBSchemeRegistry.h"
#include "Catalogue.h"
#include "SchemeRows.h"

namespace bbm_test {
namespace {

// row points into the vectors held by RegisteredSchemeEntries(), so no entry may gain rows once
// these references exist: an append can move a vector's storage and leave them dangling.
struct RowRef {
  uint32_t id;
  const SchemeRow* row;
};

void PrintTo(const RowRef& ref, std::ostream* os) { *os << "scheme " << ref.id << " row " << ref.row->name; }

// Catalogue ids in the registry; ids of test schemes are not the bench's business.
std::vector<uint32_t> RegisteredCatalogueIds() {
  std::vector<uint32_t> ids;
  const BBSchemeRegistry& registry = BBSchemeRegistry::Process();
  for (int i = 0; i < registry.Count(); ++i) {
    // A scheme answers BBQ_UNIQUE_ID by storing the id itself in the pointer, so the value is cast
    // back through uintptr_t and not dereferenced.
    void* answer = nullptr;
    if (!registry.Entry(i)(BadBlockMgr::BBQ_UNIQUE_ID, &answer)) continue;
    const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(answer));
    if (CatalogueFind(id)) ids.push_back(id);
  }
  return ids;
}

std::vector<RowRef> AllRows() {
  std::vector<RowRef> rows;
  for (const auto& [id, entry] : RegisteredSchemeEntries())
    for (const SchemeRow& row : entry.rows) rows.push_back({id, &row});
  return rows;
}

TEST(SchemeRowsTest, EveryRegisteredCatalogueSchemeHasRows) {
  for (uint32_t id : RegisteredCatalogueIds()) {
    const auto it = RegisteredSchemeEntries().find(id);
    EXPECT_TRUE(it != RegisteredSchemeEntries().end() && !it->second.rows.empty())
        << "scheme " << id << " \"" << CatalogueFind(id)->name << "\" has no bench rows";
  }
}

class SchemePropertyTest : public testing::TestWithParam<RowRef> {};

// The ASSERT_ macros return from the test body, so the faults and the row's own check are looked
// at only after the run ended as the row expects. Faults are collected for refused and aborted
// runs too.
TEST_P(SchemePropertyTest, RunsCleanly) {
  const SchemeRow& row = *GetParam().row;
  SchemeBench bench(row.setup);
  const bool passed = bench.Run();
  switch (row.outcome.kind) {
    case RowOutcome::Kind::kPasses:
      ASSERT_TRUE(passed) << bench.FailedStep() << ": " << (bench.LastAbort() ? bench.LastAbort()->Text() : "refused");
      break;
    case RowOutcome::Kind::kPowerUpRefused:
      ASSERT_FALSE(passed);
      EXPECT_EQ(bench.FailedStep(), "PowerUp");
      EXPECT_TRUE(bench.PowerUpRefused());
      EXPECT_FALSE(bench.LastAbort());
      break;
    case RowOutcome::Kind::kAborts:
      ASSERT_FALSE(passed);
      EXPECT_EQ(bench.FailedStep(), row.outcome.step);
      ASSERT_TRUE(bench.LastAbort());
      EXPECT_EQ(bench.LastAbort()->code, row.outcome.abort.code);
      if (row.outcome.abort.message) {
        EXPECT_EQ(bench.LastAbort()->message, *row.outcome.abort.message);
      }
      break;
  }
  for (const std::string& fault : bench.Faults(row.waive_bad_block_writes)) ADD_FAILURE() << fault;
  if (row.check) row.check(bench);
}

// gtest needs unique parameter names of letters, digits and underscores. The index keeps two rows
// of one id apart when their names are equal or become equal here: id 247, row "max spread", index
// 5 gives id247_max_spread_5.
std::string RowName(const testing::TestParamInfo<RowRef>& info) {
  std::string name = "id" + std::to_string(info.param.id) + "_" + info.param.row->name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(info.index);
}

// gtest evaluates AllRows() when it is initialised in main, after the static initialisers of the
// linked row files have registered their rows.
INSTANTIATE_TEST_SUITE_P(Rows, SchemePropertyTest, testing::ValuesIn(AllRows()), RowName);

}  // namespace
}  // namespace bbm_test
