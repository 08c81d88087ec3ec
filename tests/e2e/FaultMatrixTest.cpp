// The fault matrix: one runner process per fault and path, each checked whole (report,
// results, exit status, the other sockets' dumps against the layout, no warning).
#include "E2eJob.h"

namespace e2e {
namespace {

// The faults at page 5/7 need an image that reaches block 5, which the base job's three blocks do
// not. The seventh dumped block is a spare that must stay erased.
const std::vector<std::string> kSixBlocks{"job.image=\"pattern:6\"", "job.dump-blocks=7"};

// Erase and BlankCheck before Program, over the first eleven blocks only.
const std::vector<std::string> kErased{
    "job.operations=[\"Initialize\", \"PowerUp\", \"IDCheck\", \"Erase\", \"BlankCheck\", \"Program\", \"Verify\", "
    "\"Read\", \"PowerDown\"]",
    "host.erase-sectors=[\"0-10\"]", "host.program-sectors=[\"0-10\"]"};

// Builds the table path by path. Rows repeat their names across paths and are told apart by the
// suffix CaseName adds. A field that a row leaves unset is still checked where RunCase compares it
// whole: no reports, no warnings and exit status 0.
std::vector<JobCase> Rows() {
  std::vector<JobCase> rows;
  for (const Path& path : {kProcessor, kStateMachine, kStream}) {
    // The state machine's report of a failed program carries the DUT's timeout flag; from
    // the stream it names the failing page itself, not the page whose start found it.
    const std::string programFail =
        path == kProcessor ? "Program  PROGRAM (3)  mask 0x02 (socket 3)  address 5/8 (0x00005008)"
        : path.stream      ? "Program  PROGRAM (3)  mask 0x22 (socket 3; timeout socket 3)  address 5/7 (0x00005007)"
                           : "Program  PROGRAM (3)  mask 0x22 (socket 3; timeout socket 3)  address 5/8 (0x00005008)";
    {
      JobCase r = Row("program fail answered go on", path);
      r.sets = With(kSixBlocks, {"socket3.program-fail=[\"5/7\"]"});
      // Going on past a failure leaves the operations' results at ALG_OK, yet the process still
      // exits with 1.
      r.exit_code = 1;
      // Verify names page 7, the one that really failed, even where Program could only report page
      // 8.
      r.reports = {programFail, "Verify  VERIFY (5)  mask 0x02 (socket 3)  address 5/7 (0x00005007)"};
      r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}, {"PowerDown", "done"}};
      r.sockets = {{"Program", {"ok", "ok", path.stream ? "PROGRAM 5/7" : "PROGRAM 5/8", "ok"}}};
      r.programmed = {1, 2, 4};
      // Socket 3's chip is in an undefined state after the fault, so its dump is not compared at
      // all.
      r.faulty = 3;
      rows.push_back(r);
    }
    {
      JobCase r = Row("program fail answered stop", path);
      r.sets = With(kSixBlocks, {"socket3.program-fail=[\"5/7\"]", "host.on-failure=\"stop\""});
      r.exit_code = 1;
      r.reports = {programFail};
      // Stopping turns the failure into the operation's result and skips Verify, but PowerDown
      // still runs.
      r.results = {{"Program", "ALG_PROGRAM_FAIL (6)"}, {"Verify", "skipped"}, {"PowerDown", "done"}};
      // A streamed pass cannot stop the stream at a page: it ends the window first.
      if (path.stream) r.programmed = {1, 2, 4};
      r.faulty = 3;
      rows.push_back(r);
    }
    {
      JobCase r = Row("verify within the page's error bits", path);
      // Three flipped bits on page 3 of block 1 stay within the four allowed, so no report is
      // expected. The operations leave out Read, whose file would carry the flips and differ from
      // image.bin.
      r.sets = {"socket1.bit-flips=[\"1/3:3\"]", "settings.\"Error bits allowed in one page\"=4",
                "job.operations=[\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"PowerDown\"]"};
      r.results = {{"Verify", "ALG_OK (0)"}};
      r.sockets = {{"Verify", {"ok", "ok", "ok", "ok"}}};
      r.programmed = {1, 2, 3, 4};
      rows.push_back(r);
    }
    {
      JobCase r = Row("verify past the page's error bits", path);
      // Five flips exceed the four allowed, so the same page is now reported.
      r.sets = {"socket1.bit-flips=[\"1/3:5\"]", "settings.\"Error bits allowed in one page\"=4",
                "job.operations=[\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"PowerDown\"]"};
      r.exit_code = 1;
      // The mask counts sockets from the high bit down: socket 1 is 0x08, 2 is 0x04, 3 is 0x02 and
      // 4 is 0x01. The address is the block times 0x1000 plus the page, so 1/3 becomes 0x00001003.
      r.reports = {"Verify  VERIFY (5)  mask 0x08 (socket 1)  address 1/3 (0x00001003)"};
      r.results = {{"Verify", "ALG_OK (0)"}};
      r.sockets = {{"Verify", {"VERIFY 1/3", "ok", "ok", "ok"}}};
      r.programmed = {1, 2, 3, 4};  // the flips are on reading; the chip holds the image
      rows.push_back(r);
    }
    if (path == kStateMachine) {
      // The machine compares each page it programs: a bit read wrong is reported by the
      // Program, and the Verify that follows it is the machine's own, skipped.
      JobCase r = Row("verify after programming finds a flip", path);
      // Here a single flip is enough for a report; this row sets no allowance for error bits.
      r.sets = {"socket1.bit-flips=[\"1/3:1\"]", "settings.\"Verify After Programming\"=1",
                "job.operations=[\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"PowerDown\"]"};
      r.exit_code = 1;
      r.reports = {"Program  VERIFY (5)  mask 0x08 (socket 1)  address 1/3 (0x00001003)"};
      r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
      r.sockets = {{"Program", {"VERIFY 1/3", "ok", "ok", "ok"}}, {"Verify", {"ok", "ok", "ok", "ok"}}};
      r.programmed = {1, 2, 3, 4};
      rows.push_back(r);
    }
    {
      JobCase r = Row("missing chip switched off", path);
      // Switching the socket off settles the failure in PowerUp: one report, then "off" in the
      // later rows while sockets 1, 3 and 4 finish the whole job.
      r.sets = {"socket2.chip=\"none\"", "host.on-failure=\"switch-off\""};
      r.exit_code = 1;
      r.reports = {"PowerUp  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)"};
      r.results = {{"IDCheck", "pass (1)"}, {"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
      r.sockets = {{"Program", {"ok", "off", "ok", "ok"}}, {"PowerDown", {"ok", "off", "ok", "ok"}}};
      r.programmed = {1, 3, 4};
      r.no_read = {2};
      rows.push_back(r);
    }
    {
      JobCase r = Row("missing chip answered stop", path);
      r.sets = {"socket2.chip=\"none\"", "host.on-failure=\"stop\""};
      // Status 3 marks an abort, where a failure that was answered and ended in order gives 1.
      r.exit_code = 3;
      // The missing chip is reported twice in PowerUp and once more in PowerDown, which runs even
      // after the abort.
      r.reports = {"PowerUp  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)",
                   "PowerUp  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)",
                   "PowerDown  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)"};
      r.results = {{"PowerUp", "abort"}, {"IDCheck", "skipped"}, {"Program", "skipped"}, {"PowerDown", "done"}};
      r.holds = {"summary.txt", "PowerUp aborted: ERR_RUNTIME (553) at StdNand_AutoID:96: Unknown error calling BadBlockMemUpdate\n"};
      // Program was skipped, so the chips that are present must be untouched. Socket 2 has no chip
      // and is left out of the list.
      r.erased = {1, 3, 4};
      rows.push_back(r);
    }
    {
      JobCase r = Row("missing chip with the safety id check closed", path);
      // With this setting PowerUp no longer aborts. The job reaches IDCheck, which fails in its
      // place, and the exit status is 1 instead of 3.
      r.sets = {"socket2.chip=\"none\"", "host.on-failure=\"stop\"", "settings.\"forcely close safety ID check\"=1"};
      r.exit_code = 1;
      r.reports = {"PowerUp  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)",
                   "IDCheck  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)"};
      r.results = {{"PowerUp", "done"}, {"IDCheck", "fail (0)"}, {"Program", "skipped"}, {"PowerDown", "done"}};
      r.erased = {1, 3, 4};
      rows.push_back(r);
    }
    {
      JobCase r = Row("socket switched off by the host before program", path);
      // A socket the host switches off is not a failure: no report is expected and the exit status
      // stays 0. It goes off before Program, so its chip stays erased and it gives no Read file.
      r.sets = {"host.switch-off=[\"3@Program\"]"};
      r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
      r.sockets = {{"Program", {"ok", "ok", "off", "ok"}}, {"PowerDown", {"ok", "ok", "off", "ok"}}};
      r.programmed = {1, 2, 4};
      r.erased = {3};
      r.no_read = {3};
      rows.push_back(r);
    }
    // Erase, BlankCheck and Read take nothing from the stream: one row for the machine.
    if (!path.stream) {
      JobCase r = Row("erase fail answered go on", path);
      // Block 9 lies inside the erased range 0-10 but past the three image blocks, so Program can
      // still end with ALG_OK.
      r.sets = With(kErased, {"socket4.erase-fail=[9]"});
      r.exit_code = 1;
      r.reports = {"Erase  ERASE (2)  mask 0x01 (socket 4)  address 9/0 (0x00009000)"};
      r.results = {{"Erase", "ALG_OK (0)"}, {"BlankCheck", "ALG_OK (0)"}, {"Program", "ALG_OK (0)"}};
      r.sockets = {{"Erase", {"ok", "ok", "ok", "ERASE 9/0"}}};
      r.programmed = {1, 2, 3};
      r.faulty = 4;
      rows.push_back(r);
    }
    if (!path.stream) {
      JobCase r = Row("erase fail answered stop", path);
      r.sets = With(kErased, {"socket4.erase-fail=[9]", "host.on-failure=\"stop\""});
      r.exit_code = 1;
      r.reports = {"Erase  ERASE (2)  mask 0x01 (socket 4)  address 9/0 (0x00009000)"};
      r.results = {{"Erase", "ALG_ERASE_FAIL (10)"}, {"BlankCheck", "skipped"}, {"PowerDown", "done"}};
      // The job stopped before Program, so the sockets without the fault must show nothing but
      // erased blocks.
      r.erased = {1, 2, 3};
      r.faulty = 4;
      rows.push_back(r);
    }
    for (const char* op : {"Erase", "BlankCheck", "Program", "Verify", "Read"}) {
      const std::string stopped(op);
      if (path.stream && stopped != "Program" && stopped != "Verify") continue;
      JobCase r = Row(std::string("stop request in ") + op, path);
      r.sets = With(kErased, {std::string("host.stop=\"") + op + ":2\""});
      r.exit_code = 1;
      // Read has a summary row per socket instead of one for the operation, so the stop is looked
      // up under socket 1.
      r.results = {{op == std::string("Read") ? "Read socket 1" : op, "ALG_STOPPED (1)"}, {"PowerDown", "done"}};
      // The machine's Program asks once more before its first block.
      if (stopped == "Program")
        r.warnings = {path == kProcessor ? "warning: image blocks no Program asked about: 1-2"
                                         : "warning: image blocks no Program asked about: 0-2"};
      // What the chips hold depends on whether the stop came before or after Program. A stop
      // within Program is in neither list, so RunCase only asks that each page is erased or equals
      // the image's.
      if (stopped == "Erase" || stopped == "BlankCheck") r.erased = {1, 2, 3, 4};
      if (stopped == "Verify" || stopped == "Read") r.programmed = {1, 2, 3, 4};
      rows.push_back(r);
    }
  }
  return rows;
}

class FaultJob : public JobCaseTest {};

TEST_P(FaultJob, Runs) { RunCase(GetParam()); }

// gtest evaluates Rows() when it registers the tests in InitGoogleTest, after static
// initialization, so kSixBlocks and kErased are already built.
INSTANTIATE_TEST_SUITE_P(Matrix, FaultJob, testing::ValuesIn(Rows()), CaseName);

}  // namespace
}  // namespace e2e
