// The mark-table builder every scheme shares: zeros up to the terminator, a bounded
// setter, host memory given back.
#include <vector>

#include "ErrorCodes.h"
#include "SchemeFixture.h"
#include "SpecialBBmarkTable.h"

namespace bbm_test {
namespace {

class SpecialBBmarkTableTest : public SchemeTest {};

TEST_F(SpecialBBmarkTableTest, BuildSetAndFree) {
  sim::SimHost& host = Start();
  SpecialBBmarkTable table = SpecialBBmarkTableBuild(&host, 7);
  ASSERT_TRUE(table);
  EXPECT_EQ(std::vector<uint16_t>(table, table + 7), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 15}));
  EXPECT_EQ(SpecialBBmarkTableLength(table), 6u);
  // Both sets run in one operation, on the first entry and on the last one before the terminator.
  ASSERT_FALSE(Raised([&] {
    SpecialBBmarkTableSet(&host, table, 0, 3, 1, "Caller", "off the table");
    SpecialBBmarkTableSet(&host, table, 5, 3, 1, "Caller", "off the table");
  }));
  EXPECT_EQ(std::vector<uint16_t>(table, table + 7), (std::vector<uint16_t>{3, 0, 0, 0, 0, 3, 15}));

  // Entry 6 holds the terminator, 7 is the first past the table's memory and 1000 lies far beyond.
  // Each set must be refused before it writes, or the table could lose its end.
  for (uint32_t index : {6u, 7u, 1000u}) {
    SCOPED_TRACE("entry " + std::to_string(index));
    const auto abort = Raised([&] { SpecialBBmarkTableSet(&host, table, index, 1, 42, "Caller", "off the table"); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_RUNTIME);
    // The abort carries the line and file handed in by the caller, so it points at the calling
    // code and not at the shared setter.
    EXPECT_EQ(abort->line, 42);
    EXPECT_EQ(abort->file, "Caller");
    EXPECT_EQ(abort->message, "off the table");
    EXPECT_EQ(std::vector<uint16_t>(table, table + 7), (std::vector<uint16_t>{3, 0, 0, 0, 0, 3, 15}));
  }

  SpecialBBmarkTableFree(&host, table);
  // Free clears the caller's pointer, which leaves the second call below nothing to release.
  EXPECT_EQ(table, nullptr);
  EXPECT_TRUE(host.Memory().Live().empty());
  SpecialBBmarkTableFree(&host, table);  // a second free is nothing
}

TEST_F(SpecialBBmarkTableTest, NoTableWithoutMemory) {
  sim::HostConfig config;
  config.mem_fail_call = 1;
  sim::SimHost& host = Start(config);
  EXPECT_EQ(SpecialBBmarkTableBuild(&host, 32), nullptr);
  EXPECT_EQ(SpecialBBmarkTableBuild(&host, 0), nullptr);
  EXPECT_EQ(SpecialBBmarkTableLength(nullptr), 0u);
  // Setting a mark in a missing table does nothing and raises no abort, so a caller can go on
  // after a failed allocation.
  EXPECT_FALSE(Raised([&] { SpecialBBmarkTableSet(&host, nullptr, 0, 3, 1, "Caller", "off the table"); }));
}

}  // namespace
}  // namespace bbm_test
