// The scheme registry: registration order and its limit, the listing, construction by
// id and its failures, the static operations and the object buffer.
#include <string>
#include <vector>

#include "BBMgr_None.h"
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "SchemeFixture.h"

namespace bbm_test {
namespace {

using Query = BadBlockMgr::BBSchemeQuery;
using Q = BadBlockMgr::BB_SUPPORT_QUERY_E;

// Queries of made-up modules: the id in the name, the constructor Skip's unless the
// query is one that fails.
template <uint32_t Id>
bool QueryOf(Q question, void** out) {
  // The string is static so that the pointer given out through c_str stays valid after the query
  // returns. Each Id instantiates its own function and its own string.
  static const std::string name = "Scheme " + std::to_string(Id);
  return BBSchemeQueryAnswer(name.c_str(), Id, "..\\Made_Up", BBMgr_Skip::Construct, question, out);
}
// Second module under id 7.
bool QuerySeven(Q question, void** out) {
  // Shares its id with QueryOf<7> but builds a BBMgr_None, so the dynamic type of the built object
  // tells which of the two modules was chosen.
  return BBSchemeQueryAnswer("Another seven", 7, "..\\Other", BBMgr_None::Construct, question, out);
}
// Answers its id only.
bool QueryNameless(Q question, void** out) { return question == BadBlockMgr::BBQ_UNIQUE_ID && QueryOf<9>(question, out); }
// A name, but no constructor.
bool QueryNoCtor(Q question, void** out) {
  return BBSchemeQueryAnswer("No constructor", 10, "..\\NoCtor", nullptr, question, out);
}
// Answers every question with false.
bool QueryNothing(Q, void**) { return false; }

// The id travels as the pointer's own value, not as an address to read from, so it is cast back
// through uintptr_t and must not be dereferenced.
uint32_t IdOf(Query q) {
  void* id = nullptr;
  EXPECT_TRUE(q(BadBlockMgr::BBQ_UNIQUE_ID, &id));
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id));
}

class RegistryTest : public SchemeTest {
 protected:
  // Construct on the given registry; the abort, if any.
  std::optional<sim::AbortRecord> Build(const BBSchemeRegistry& registry, uint32_t id, const char* setting = nullptr,
                                        bool set = true) {
    // The scheme of an earlier Build is given back before the next Start. The null matters as
    // well: if Construct aborts, the assignment below does not happen, and a leftover pointer
    // would be deleted a second time.
    if (built_) built_->DeleteObj();
    built_ = nullptr;
    sim::HostConfig config;
    // The id is stored under the same name that Construct is given to look up; a null setting
    // stands for the default name. With set false the entry is left out, which produces the
    // missing-parameter aborts.
    if (set) config.values[setting ? setting : "Bad block handling type"] = id;
    Start(config);
    BadBlockMgr::BB_SCHEME_PARAMS params = Geometry{}.Params(&Host());
    auto abort = Raised([&] { built_ = registry.Construct(&params, setting); });
    return abort;
  }
  void TearDown() override {
    if (built_) built_->DeleteObj();
  }
  BadBlockMgr* built_ = nullptr;
};

// Add answers the new number of entries, not the position: 3 is placed before 7 and still gives 2.
// Added as 7, 3, 7, 200, 0, the entries read back as 0, 3, 7, 7, 200.
TEST_F(RegistryTest, EntriesStandInAscendingIdOrderAndTheFirstOfAnIdWins) {
  BBSchemeRegistry registry;
  EXPECT_EQ(registry.Add(QueryOf<7>), 1);
  EXPECT_EQ(registry.Add(QueryOf<3>), 2);
  EXPECT_EQ(registry.Add(QuerySeven), 3);
  EXPECT_EQ(registry.Add(QueryOf<200>), 4);
  EXPECT_EQ(registry.Add(QueryOf<0>), 5);
  std::vector<uint32_t> ids;
  for (int i = 0; i < registry.Count(); ++i) ids.push_back(IdOf(registry.Entry(i)));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 3, 7, 7, 200}));
  Query found = nullptr;
  EXPECT_TRUE(registry.GetCallBack(7, found));
  EXPECT_EQ(found, &QueryOf<7>);
  // A failed lookup overwrites the result of the earlier successful one with null.
  EXPECT_FALSE(registry.GetCallBack(8, found));
  EXPECT_EQ(found, nullptr);

  EXPECT_FALSE(Build(registry, 7));
  EXPECT_TRUE(dynamic_cast<BBMgr_Skip*>(built_)) << "the first registered of id 7 builds";
}

// All 256 accepted entries share id 5, so duplicates count towards the limit. The loop starts at 1
// because Add answers the count after the insertion.
TEST_F(RegistryTest, A257thEntryIsRefused) {
  BBSchemeRegistry registry;
  for (int i = 1; i <= BBSchemeRegistry::kMaxEntries; ++i) ASSERT_EQ(registry.Add(QueryOf<5>), i);
  // Emptied here so that the comparison below sees just the text of the refused Add.
  sim::trace::Clear();
  EXPECT_EQ(registry.Add(QueryOf<1>), -1);
  EXPECT_EQ(registry.Count(), 256);
  EXPECT_EQ(sim::trace::Text(), "BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #256\n");
  Query found = nullptr;
  EXPECT_FALSE(registry.GetCallBack(1, found)) << "the refused module cannot be selected";
}

TEST_F(RegistryTest, ListingGoesOutWhole) {
  Start();
  BBSchemeRegistry registry;
  // 0x1A is 26, so the name shows the decimal form and the ID column the hexadecimal one. The
  // nameless module has id 9 and therefore comes first in the listing, although it is added
  // second.
  registry.Add(QueryOf<0x1A>);
  registry.Add(QueryNameless);
  sim::trace::Clear();
  // The nameless entry is counted too, even though an error line stands in place of its details.
  EXPECT_EQ(registry.List(), 2);
  EXPECT_EQ(sim::trace::Text(),
            "Registered Bad Blocking schemes are:\n"
            "Error querying BadBlocking Scheme\n"
            "    Scheme 26                     \tID=0x1A  FileName=..\\Made_Up          \n");

  // More entries than the 2048-character text holds: it is written out whenever it
  // reaches 1024 characters, so nothing is lost.
  BBSchemeRegistry full;
  for (int i = 0; i < 40; ++i) full.Add(QueryOf<5>);
  sim::trace::Clear();
  EXPECT_EQ(full.List(), 40);
  std::string expected = "Registered Bad Blocking schemes are:\n";
  for (int i = 0; i < 40; ++i) expected += "    Scheme 5                      \tID=0x 5  FileName=..\\Made_Up          \n";
  EXPECT_EQ(sim::trace::Text(), expected);

  BBSchemeRegistry with_null;
  // The Add stands outside Raised: it is expected to take the null quietly, and the assertion
  // comes when List reaches the entry.
  with_null.Add(nullptr);
  const auto abort = Raised([&] { with_null.List(); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ASSERT);
  EXPECT_EQ(abort->message, "assert failed: fpQuery!=NULL");
}

TEST_F(RegistryTest, ConstructFailures) {
  BBSchemeRegistry registry;
  registry.Add(QueryOf<1>);
  registry.Add(QueryNameless);
  registry.Add(QueryNoCtor);
  registry.Add(QueryNothing);
  // The rows follow the stages of a construction: setting, lookup, name, constructor. A one-digit
  // id is padded with a blank, so 5 prints as "0x 5" and 0xAB as "0xAB".
  struct Case {
    const char* what;
    uint32_t id;
    const char* setting;
    bool set;
    const char* message;
  } cases[] = {
      {"missing setting", 1, nullptr, false, "Missing parameter: Bad block handling type"},
      {"missing named setting", 1, "BBM type", false, "Missing parameter: BBM type"},
      {"unknown id", 5, nullptr, true, "Unsupported Bad block handling type ID=0x 5"},
      {"unknown id, named setting", 0xAB, "BBM type", true, "Unsupported BBM type ID=0xAB"},
      {"no name", 9, nullptr, true, "Error querying BadBlocking Scheme"},
      {"no constructor", 10, nullptr, true, "Error constructing BadBlocking Scheme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto abort = Build(registry, c.id, c.setting, c.set);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_RUNTIME);
    EXPECT_EQ(abort->message, c.message);
    EXPECT_EQ(abort->file, "BBSchemeRegistry");
    EXPECT_EQ(built_, nullptr);
    // An aborted construction must leave no object buffer allocated.
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  }
  // The same registry still builds after the six aborted attempts, here with the id taken from the
  // named setting.
  EXPECT_FALSE(Build(registry, 1, "BBM type"));
  EXPECT_TRUE(built_);
  EXPECT_EQ(Host().EventLog(), std::vector<std::string>{"Bad blocking scheme = Scheme 1"});
}

TEST_F(RegistryTest, StaticOperations) {
  Start();
  // The non-null start value makes it visible that a failing BBSchemeGetName writes null instead
  // of leaving the pointer alone.
  const char* name = "stale";
  EXPECT_TRUE(BadBlockMgr::BBSchemeGetName(QueryOf<4>, &name));
  EXPECT_STREQ(name, "Scheme 4");
  name = "stale";
  EXPECT_FALSE(BadBlockMgr::BBSchemeGetName(QueryNothing, &name));
  EXPECT_EQ(name, nullptr);

  BadBlockMgr::BB_SCHEME_PARAMS params = Geometry{}.Params(&Host());
  // An address that is compared but not dereferenced. Both failing calls must come before the
  // successful one, which replaces out.
  BadBlockMgr* sentinel = reinterpret_cast<BadBlockMgr*>(&params);
  BadBlockMgr* out = sentinel;
  EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(QueryNothing, &params, &out));
  EXPECT_FALSE(BadBlockMgr::BBSchemeContruct(QueryNoCtor, &params, &out));
  EXPECT_EQ(out, sentinel) << "a failed construction leaves the result alone";
  ASSERT_FALSE(Raised([&] { EXPECT_TRUE(BadBlockMgr::BBSchemeContruct(QueryOf<4>, &params, &out)); }));
  EXPECT_TRUE(dynamic_cast<BBMgr_Skip*>(out));
  // The object occupies one aligned buffer, which DeleteObj returns; the count goes from 1 back to
  // 0.
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 1u);
  out->DeleteObj();
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);

  // The process-wide registry holds the modules of the build.
  Query skip = nullptr;
  // ASSERT rather than EXPECT, because the query found here is called further down.
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(1, skip));
  EXPECT_TRUE(BadBlockMgr::BBSchemeGetName(skip, &name));
  EXPECT_STREQ(name, "Skip Bad Blocks");
  void* file = nullptr;
  EXPECT_TRUE(skip(BadBlockMgr::BBQ_FILE_NAME, &file));
  EXPECT_STREQ(static_cast<const char*>(file), "..\\BBMgr_Skip");
  // An unknown question answers false and leaves the output as it was, unlike the name and lookup
  // calls, which set theirs to null on failure.
  void* untouched = &params;
  EXPECT_FALSE(skip(static_cast<Q>(4), &untouched));
  EXPECT_EQ(untouched, &params);
  EXPECT_FALSE(BadBlockMgr::GetBBSchemeCallBack(0x7FFF, skip));
  EXPECT_EQ(skip, nullptr);
  sim::trace::Clear();
  EXPECT_EQ(BadBlockMgr::GetAllBBSchemes(), BBSchemeRegistry::Process().Count());
  // Searched for as a part of the text, since the other lines depend on which modules are
  // registered.
  EXPECT_NE(sim::trace::Text().find("    None                          \tID=0x 0  FileName=..\\BBMgr_None       \n"),
            std::string::npos);
}

}  // namespace
}  // namespace bbm_test
