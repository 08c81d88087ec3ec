// Whole jobs through the runner: the exit status and its reason, and the output folder
// that one run leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "RunnerProcess.h"

namespace runner_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPowerJob =
    "[job]\n"
    "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"PowerDown\"]\n"
    "dump-blocks = 1\n"
    "[settings]\n"
    "\"Bad block handling type\" = 1\n";

class RunTest : public RunnerTest {};

TEST_F(RunTest, ExitStatusFollowsTheWorstThingThatHappened) {
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    int exit_code;
    const char* why;     // the summary's "exit N: ..." line, from its start
    const char* stderr;  // in stderr
    const char* also = "";  // elsewhere in the summary
  } cases[] = {
      {"a clean job", {}, 0, "exit 0: every operation succeeded on every socket in use", ""},
      {"a report answered go-on", {"socket2.device-id=0xB2"}, 1, "exit 1: a failure report named socket 2", ""},
      {"a failed IDCheck",
       {"socket2.device-id=0xB2", "host.on-failure=\"stop\"", "settings.\"forcely close safety ID check\"=1"},
       1, "exit 1: IDCheck failed", ""},
      {"no scheme setting", {"settings.\"Bad block handling type\"=\"Skip\""}, 3,
       "exit 3: host abort in Initialize: ERR_RUNTIME (553) at BBSchemeRegistry:",
       ": Missing parameter: Bad block handling type\n"},
      {"FPGA 0x0007", {"job.fpga=\"0x0007/0\""}, 3, "exit 3: host abort in Initialize: ERR_RUNTIME (553) at ",
       "wrong FPGA version\n"},
      // The hardware services' initialisation aborts on the module's thread at the
      // pointer exchange, and again in Initialize.
      {"a board the module cannot place", {"job.board=0"}, 3,
       "abort on the module's thread: ERR_BOARD_TYPE (37) at LM_Phapi:",
       ": unable to determine Controller Board type\n"},
      // A stop aimed at Program's second SysEvtChk: the blocks after the first are never
      // asked about, which the summary warns of.
      {"a stop in Program",
       {"job.image=\"pattern:4\"", "job.operations=[\"Initialize\", \"PowerUp\", \"Program\", \"PowerDown\"]",
        "host.stop=\"Program:2\""},
       1, "exit 1: Program ended with ALG_STOPPED (1)\n", "", "\nwarning: image blocks no Program asked about: 1-3\n"},
      // Under go-on the engine keeps driving the chip that stays busy: the summary
      // names the chip's protocol breaks.
      {"a chip stuck busy",
       {"job.image=\"pattern:2\"", "job.operations=[\"Initialize\", \"PowerUp\", \"Program\", \"PowerDown\"]",
        "socket2.stuck-busy=[\"program:3\"]"},
       1, "exit 1: a failure report named socket 2", "",
       " breaks of the chip's protocol, the first: cycle to a busy die\n"},
  };
  Job(kPowerJob);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"run", "job.toml", "-o", "out"};
    for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});
    const Outcome o = Run(args);
    EXPECT_EQ(o.exit_code, c.exit_code) << o.err;
    const std::string summary = ReadFile(dir_ / "out" / "summary.txt");
    EXPECT_NE(summary.find(std::string("\n") + c.why), std::string::npos) << summary;
    EXPECT_EQ(o.out, summary + "outputs in out\n");
    EXPECT_NE(o.err.find(c.stderr), std::string::npos) << o.err;
    EXPECT_NE(summary.find(c.also), std::string::npos) << summary;
    if (c.exit_code == 3) {
      // After the abort only a PowerDown of powered chips would run: nothing runs here.
      EXPECT_NE(summary.find("\nPowerUp     21    skipped"), std::string::npos) << summary;
      EXPECT_NE(summary.find("\nPowerDown   26    skipped"), std::string::npos) << summary;
    }
  }
}

TEST_F(RunTest, AFactoryThatBuildsNothingIsAFailedLoadPromptly) {
  Job(kPowerJob);
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Run({"run", "job.toml", "--test-null-factory"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_EQ(o.err.rfind("nandalg: the module did not load: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("module trace: LmAlgInit():  Unable to create algorithm.\n"), std::string::npos) << o.err;
  EXPECT_EQ(Listing(dir_), std::vector<std::string>{"job.toml"});
}

TEST_F(RunTest, ASecondRunReplacesTheFirstWhole) {
  Job(kPowerJob);
  ASSERT_EQ(Run({"run", "job.toml"}).exit_code, 0);
  const fs::path out = dir_ / "job.out";
  EXPECT_EQ(Listing(out), (std::vector<std::string>{".nandalg-output", "events.log", "reports.log", "socket1.dump",
                                                    "socket2.dump", "socket3.dump", "socket4.dump", "summary.txt",
                                                    "trace.log"}));
  EXPECT_EQ(fs::file_size(out / "socket1.dump"), 135168u);  // dump-blocks = 1
  WriteFile(out / "stale.txt", "from before");

  // A --set takes one value: the job named after it is still the job.
  const Outcome second = Run({"run", "--set", "socket2.chip=\"none\"", "job.toml", "--set", "host.sockets=[1, 3, 4]"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(Listing(out), (std::vector<std::string>{".nandalg-output", "events.log", "reports.log", "socket1.dump",
                                                    "socket3.dump", "socket4.dump", "summary.txt", "trace.log"}));
  EXPECT_NE(ReadFile(out / "summary.txt").find("not used"), std::string::npos);
  // Nothing of the run is left beside the folder.
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"job.out", "job.toml"}));
}

}  // namespace
}  // namespace runner_test
