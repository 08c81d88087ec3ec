// The bench rows of every scheme, and each scheme's entry in the catalogue test.
//
// A scheme's rows live in one file of its own, tests/bbm/rows/<Module>.cpp, which
// registers them from a static initialiser, so that no shared file changes when a
// scheme lands (the test build picks up every file there):
//
//   const bool kRows = bbm_test::RegisterScheme(227, Rows());
//
// Registering rows marks the id landed: the catalogue test then requires the id in the
// registry. The catalogue table itself (Catalogue.cpp) is fixed. Entries of one id
// are merged (rows appended).
//
// What the tests do with the entries:
//  - The property test runs every row of every registered catalogue scheme through
//    SchemeBench::Run and checks the row's outcome and the flash models' faults (the
//    bad-block-write check unless the row waives it). A registered catalogue id
//    without a row fails.
//  - The catalogue test builds every registered catalogue id with Construct on this
//    build's device with no setting but "Bad block handling type": it must build, or
//    raise what default_construct says.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SchemeBench.h"

namespace bbm_test {

// An abort as a row expects it; no message: the message is not compared.
struct ExpectedAbort {
  uint32_t code = 0;
  std::optional<std::string> message;
};

struct RowOutcome {
  enum class Kind : uint8_t {
    kPasses,          // every step of Run succeeds
    kPowerUpRefused,  // BadBlocksReadNotify answers true (no abort)
    kAborts,          // the step named aborts with the abort given
  };
  Kind kind = Kind::kPasses;
  std::string step;
  ExpectedAbort abort;
};

struct SchemeRow {
  std::string name;
  BenchSetup setup;  // scheme_id is set to the entry's id
  RowOutcome outcome;
  // Only where the scheme writes bad blocks on purpose (None, a list the host let
  // overflow, what the scheme's own rules name).
  bool waive_bad_block_writes = false;
  // Further expectations after the run (gtest EXPECT_*), may be empty.
  std::function<void(SchemeBench&)> check;
};

struct SchemeEntry {
  uint32_t id = 0;
  // What Construct raises with default settings on this build's device; unset: it builds.
  std::optional<ExpectedAbort> default_construct;
  std::vector<SchemeRow> rows;
};

// Always true, so that it can initialise a file-scope constant.
bool RegisterScheme(SchemeEntry entry);
bool RegisterScheme(uint32_t id, std::vector<SchemeRow> rows,
                    std::optional<ExpectedAbort> default_construct = std::nullopt);
const std::map<uint32_t, SchemeEntry>& RegisteredSchemeEntries();

// The factory bad-block patterns every scheme's rows should cover on a geometry: none;
// block 0; a run at the start; a run near the end; the budget (max) spread over the
// device; max + 1; different blocks per DUT with an inactive DUT among them.
struct BadPattern {
  std::string name;
  std::array<std::vector<uint32_t>, 4> bad;
  uint8_t active_duts = 0x0F;
  bool overflows = false;     // more bad blocks on a DUT than the budget
  bool block0 = false;        // block 0 bad on a DUT
};
std::vector<BadPattern> StandardBadPatterns(const Geometry& g);

// A row of the pattern on the geometry: its name, bad blocks and active DUTs.
SchemeRow PatternRow(const Geometry& g, const BadPattern& pattern);

// Rows for a scheme that handles bad blocks as Skip does: every pattern with the host
// answering go on passes (the overflowing list with its bad-block writes waived); the
// patterns that Skip reports (block 0, max + 1) are refused when the host answers stop.
// check runs after every passing row whose list did not overflow.
std::vector<SchemeRow> SkipPatternRows(const Geometry& g, const std::function<void(SchemeBench&)>& check = {});

// Skip's layout on every active DUT: logical block b of the image (below the scheme's
// count) lies, unchanged, in the DUT's b-th good block counted from block 0.
void ExpectSkipLayout(SchemeBench& bench);
// The plain layout on every active DUT: logical block b of the image (below the
// scheme's count) lies, unchanged, in physical block b.
void ExpectIdentityLayout(SchemeBench& bench);

}  // namespace bbm_test
