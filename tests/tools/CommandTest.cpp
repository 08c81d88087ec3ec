// The runner's commands: the help, the scheme list, and a module that does not load.
#include <gtest/gtest.h>

#include "BBSchemeRegistry.h"
#include "JobReader.h"
#include "RunnerProcess.h"

namespace runner_test {
namespace {

class CommandTest : public RunnerTest {};

// The expected lines come from the runner's own field table, so a field added there is covered
// without touching this test.
TEST_F(CommandTest, HelpListsEveryFieldWithItsDefaultAndTheExitCodes) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.exit_code, 0);
  for (const runner::FieldInfo& f : runner::FieldTable()) {
    EXPECT_NE(o.out.find("  " + f.key + " (" + f.type + ", default " + f.default_text + ")\n      " + f.values), std::string::npos)
        << f.table << "." << f.key;
  }
  // Newline and two spaces on both sides tie each code to its own row, so a digit elsewhere in the
  // help does not count.
  for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  "}) EXPECT_NE(o.out.find(code), std::string::npos) << code;
  EXPECT_NE(o.out.find("nandalg run examples/demo.toml"), std::string::npos);
}

TEST_F(CommandTest, SchemesListsTheRegistryInOrder) {
  std::string expected;
  const BBSchemeRegistry& registry = BBSchemeRegistry::Process();
  // With more than one entry, the comparison of whole outputs also proves the order.
  ASSERT_GT(registry.Count(), 1);
  for (int i = 0; i < registry.Count(); ++i) {
    const char* name = nullptr;
    BadBlockMgr::BBSchemeQuery query = registry.Entry(i);
    ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(query, &name));
    void* id = nullptr;
    void* file = nullptr;
    ASSERT_TRUE(query(BadBlockMgr::BBQ_UNIQUE_ID, &id));
    ASSERT_TRUE(query(BadBlockMgr::BBQ_FILE_NAME, &file));
    BadBlockMgr::BBSchemeQuery found = nullptr;
    // The query hands the id back in the pointer's own value, not behind it, so it is cast and
    // never dereferenced.
    const int number = static_cast<int>(reinterpret_cast<uintptr_t>(id));
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(number, found));
    expected += std::to_string(number) + "\t" + name + "\t" + static_cast<const char*>(file) + "\n";
  }
  const Outcome o = Run({"schemes"});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, expected);
  // One row is spelled out, since the expected text above is built from the same registry code.
  EXPECT_NE(o.out.find("1\tSkip Bad Blocks\t..\\BBMgr_Skip\n"), std::string::npos);
}

}  // namespace
}  // namespace runner_test
