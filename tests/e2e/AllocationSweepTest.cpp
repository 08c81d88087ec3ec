// Host memory refused at every MemAlloc call of a clean job, one runner process per call:
// each run ends in its site's memory abort (exit 3) or, past the last call, as the clean
// job did; never a crash, memory held, a buffer element left, a socket left off or a
// break of the platform's contract.
#include <regex>

#include "E2eJob.h"

namespace e2e {
namespace {

constexpr const char* kJob =
    "[job]\n"
    "image = \"pattern:2\"\n"
    "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"Read\", \"PowerDown\"]\n"
    "dump-blocks = 3\n"
    "[settings]\n"
    "\"Bad block handling type\" = 1\n";

// A refused allocation may leave the settings unread; nothing else may be warned about.
void ExpectCleanEnd(const JobOutput& out, const std::string& what) {
  const std::string summary = out.File("summary.txt");
  for (const std::string& w : out.Warnings())
    EXPECT_TRUE(w.find("was never read") != std::string::npos) << what << ": " << w;
  EXPECT_EQ(summary.find("break of the platform's contract"), std::string::npos) << what << "\n" << summary;
  EXPECT_EQ(summary.find("abort on the module's thread"), std::string::npos) << what << "\n" << summary;
}

// The abort a refused allocation must end in: a memory abort of the module, exit 3.
void ExpectMemoryAbort(const runner_test::Outcome& o, const JobOutput& out, const std::string& what) {
  const std::string summary = out.File("summary.txt");
  EXPECT_EQ(o.exit_code, 3) << what << "\n" << summary << o.err;
  static const std::regex abort("\nexit 3: host abort in [A-Za-z ]+: ERR_[A-Z_]+ \\([0-9]+\\) at [A-Za-z_]+:[0-9]+: "
                                "([^\n]*([Mm]emory|unable to alloc)[^\n]*)\n");
  EXPECT_TRUE(std::regex_search(summary, abort)) << what << "\n" << summary;
  ExpectCleanEnd(out, what);
}

class AllocationSweep : public E2eTest, public testing::WithParamInterface<Path> {};

TEST_P(AllocationSweep, EveryRefusedCallEndsInItsSitesAbort) {
  const std::vector<std::string> path = PathSets(GetParam());
  ASSERT_EQ(RunJob(kJob, path).exit_code, 0) << Output().File("summary.txt");
  const std::string clean = Output().File("summary.txt");

  constexpr uint32_t kLimit = 200;  // far past any job of two blocks
  uint32_t calls = 0;
  for (uint32_t n = 1; n <= kLimit && calls == 0; ++n) {
    std::vector<std::string> sets = path;
    sets.push_back("host.memory-fail=\"call:" + std::to_string(n) + "\"");
    const runner_test::Outcome o = RunJob(kJob, sets);
    const std::string what = "call " + std::to_string(n);
    ASSERT_TRUE(Output().Has("summary.txt")) << what << o.err;
    if (o.exit_code == 0) {
      // Past the last call: the job runs as the clean one did.
      EXPECT_EQ(Output().File("summary.txt"), clean) << what;
      calls = n - 1;
    } else {
      ExpectMemoryAbort(o, Output(), what);
    }
  }
  EXPECT_GT(calls, 0u) << "a clean job allocates host memory";
}

TEST_P(AllocationSweep, AnAllocationAboveTheHostsLimitIsRefused) {
  const runner_test::Outcome o = RunJob(kJob, With(PathSets(GetParam()), {"host.memory-fail=\"above:1024\""}));
  ExpectMemoryAbort(o, Output(), "above 1024 bytes");
}

INSTANTIATE_TEST_SUITE_P(Paths, AllocationSweep, testing::Values(kProcessor, kStateMachine, kStream),
                         [](const testing::TestParamInfo<Path>& info) {
                           return std::string("fpga_") + std::string(info.param.fpga).substr(2, 4) +
                                  (info.param.stream ? "_stream" : "");
                         });

}  // namespace
}  // namespace e2e
