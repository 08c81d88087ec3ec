// The same job on every image path gives the same chips: the goldens of one job on the
// processor-driven path and through the page state machine hold one set of dump and Read
// hashes and one report log, and event logs that differ only in the FPGA's own lines
// (and, on the streaming FPGA, the stream's two warnings), from memory or the stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/RunnerProcess.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldens = NANDALG_E2E_GOLDEN_DIR;

std::string Golden(const std::string& job, const std::string& file) {
  const fs::path path = kGoldens / job / file;
  EXPECT_TRUE(fs::exists(path)) << path;
  return runner_test::ReadFile(path);
}

// The event log without the lines that name the FPGA or the stream.
std::vector<std::string> PathFreeEvents(const std::string& job) {
  std::vector<std::string> lines;
  std::istringstream in(Golden(job, "events.log"));
  for (std::string line; std::getline(in, line);)
    if (line.find("FPGA") == std::string::npos && line.find("Zeph-Kinter") == std::string::npos)
      lines.push_back(line);
  return lines;
}

struct SameJob {
  const char* processor;               // the job's golden on 0x0008
  std::vector<const char*> machines;   // the same job's goldens through the state machine
};

class GoldenPathsTest : public testing::TestWithParam<SameJob> {};

TEST_P(GoldenPathsTest, EveryPathGivesTheSameChips) {
  const SameJob& c = GetParam();
  for (const char* machine : c.machines) {
    SCOPED_TRACE(machine);
    EXPECT_EQ(Golden(machine, "hashes.txt"), Golden(c.processor, "hashes.txt"));
    EXPECT_EQ(Golden(machine, "reports.log"), Golden(c.processor, "reports.log")) << "beyond the timeout flags";
    EXPECT_EQ(PathFreeEvents(machine), PathFreeEvents(c.processor));
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, GoldenPathsTest,
                         testing::Values(SameJob{"round-trip", {"round-trip-0xF116", "round-trip-0xF117-memory",
                                                                                "round-trip-0xF117-stream"}},
                                         SameJob{"device-two-dies", {"device-two-dies-0xF116"}},
                                         SameJob{"device-two-dies-relative", {"device-two-dies-relative-0xF116"}},
                                         SameJob{"device-x8-2K", {"device-x8-2K-0xF116"}},
                                         SameJob{"device-x16-small-page", {"device-x16-small-page-0xF116"}},
                                         SameJob{"device-legacy-54", {"device-legacy-54-0xF116"}}),
                         [](const testing::TestParamInfo<SameJob>& info) {
                           std::string name = info.param.processor;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace e2e
