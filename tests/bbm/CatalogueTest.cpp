// The registry against the delivered catalogue of schemes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BBSchemeRegistry.h"
#include "BenchHost.h"
#include "Catalogue.h"
#include "SchemeRows.h"

namespace bbm_test {
namespace {

struct Registered {
  uint32_t id;
  std::string name;
  std::string file;
  BadBlockMgr::BBSchemeQuery query;
};

// Asks each registry entry for its id and two texts. All answers come back through a void*, and
// the id is the pointer value itself, so it is cast back to an integer and never dereferenced. The
// checks are EXPECTs, so an entry that does not answer is still listed, with id 0 or empty text
// for what it left null.
std::vector<Registered> Registry() {
  std::vector<Registered> out;
  const BBSchemeRegistry& registry = BBSchemeRegistry::Process();
  for (int i = 0; i < registry.Count(); ++i) {
    const BadBlockMgr::BBSchemeQuery q = registry.Entry(i);
    void* id = nullptr;
    void* name = nullptr;
    void* file = nullptr;
    EXPECT_TRUE(q(BadBlockMgr::BBQ_UNIQUE_ID, &id) && q(BadBlockMgr::BBQ_NAME, &name) &&
                q(BadBlockMgr::BBQ_FILE_NAME, &file))
        << "entry " << i << " does not answer";
    out.push_back({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id)), name ? static_cast<const char*>(name) : "",
                   file ? static_cast<const char*>(file) : "", q});
  }
  return out;
}

TEST(CatalogueTest, RegistryMatchesTheCatalogue) {
  std::map<uint32_t, int> seen;
  // Starting at 0 with a greater-or-equal check lets id 0 come first. An equal neighbour passes
  // the order check and is caught by the count in seen instead. Both checks run before the
  // catalogue lookup, so test schemes are held to them too.
  uint32_t previous = 0;
  for (const Registered& r : Registry()) {
    EXPECT_EQ(++seen[r.id], 1) << "id " << r.id << " registered twice";
    EXPECT_GE(r.id, previous) << "registry not in ascending id order at " << r.id;
    previous = r.id;
    const CatalogueEntry* c = CatalogueFind(r.id);
    if (!c) continue;  // a test scheme
    EXPECT_EQ(r.name, c->name) << "id " << r.id;
    EXPECT_EQ(r.file, c->file_name) << "id " << r.id;
  }
  // The reverse direction: a scheme with rows must be both in the catalogue and in the registry,
  // so a landed scheme whose registration is lost shows up here.
  for (const auto& [id, unused] : RegisteredSchemeEntries()) {
    EXPECT_TRUE(CatalogueFind(id)) << "rows for id " << id << ", which the catalogue does not have";
    EXPECT_TRUE(seen.count(id)) << "id " << id << " has rows (is landed) but is not registered";
  }
}

// Construct on this build's device with nothing set but the scheme id.
TEST(CatalogueTest, EveryRegisteredSchemeConstructsWithDefaultSettings) {
  const Geometry g = ThisDevice();
  for (const Registered& r : Registry()) {
    const CatalogueEntry* c = CatalogueFind(r.id);
    if (!c) continue;
    SCOPED_TRACE("id " + std::to_string(r.id) + " \"" + c->name + "\"");
    sim::HostConfig config;
    config.values = {{"Bad block handling type", r.id}};
    // The image is a single block of erased bytes.
    config.image.assign(g.BlockBytes(), 0xFF);
    BenchHost bench(config);
    BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&bench.Host());
    BadBlockMgr* scheme = nullptr;
    const sim::OperationOutcome outcome =
        bench.Host().RunOperation(sim::kHostOpNone, [&] { scheme = BadBlockMgr::Construct(&params, nullptr); });
    // A scheme without rows, or with rows that leave default_construct empty, is expected to
    // construct cleanly.
    const auto entry = RegisteredSchemeEntries().find(r.id);
    const std::optional<ExpectedAbort> expected =
        entry == RegisteredSchemeEntries().end() ? std::nullopt : entry->second.default_construct;
    if (!expected) {
      EXPECT_FALSE(outcome.failed) << outcome.abort->Text();
      EXPECT_NE(scheme, nullptr);
      EXPECT_EQ(bench.Host().EventLog().back(), "Bad blocking scheme = " + r.name);
    } else {
      // This must hold before outcome.abort is read in the lines below.
      ASSERT_TRUE(outcome.failed);
      EXPECT_EQ(outcome.abort->code, expected->code);
      if (expected->message) {
        EXPECT_EQ(outcome.abort->message, *expected->message);
      }
    }
    // The scheme was built on this iteration's host, so it is deleted while bench still exists.
    if (scheme) scheme->DeleteObj();
  }
}

}  // namespace
}  // namespace bbm_test
