// Jobs whose Program and Verify take the image from the mass-storage stream: the chips
// end as from memory, Verify seeks back once, and each problem of the stream ends in the
// module's own abort with the interface given back (no warning but what the row names).
#include "E2eJob.h"

namespace e2e {
namespace {

constexpr Path kStreamOnProcessor{"0x0008/0", true};
constexpr Path kStreamOnMachine{"0xF116/4", true};

std::vector<JobCase> Rows() {
  std::vector<JobCase> rows;
  {
    JobCase r = Row("the image streams in and verify seeks back once", kStream);
    r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}, {"Read socket 4", "ALG_OK (0)"}};
    r.programmed = {1, 2, 3, 4};
    r.holds = {"summary.txt", "\nmass-storage seeks: Program 0, Verify 1\n"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a stream window without the stream interface is read from memory", kStreamOnMachine);
    r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
    r.programmed = {1, 2, 3, 4};
    r.holds = {"summary.txt", "\nmass-storage seeks: Program 0, Verify 0\n"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a stream window on the processor-driven path is refused", kStreamOnProcessor);
    r.exit_code = 3;
    r.results = {{"Program", "abort"}, {"Verify", "skipped"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt",
               ": Image window from mass storage is not supported on the processor-driven path\n\n"
               "exit 3: host abort in Program: ERR_CONFIG (552) at StdNand:"};
    r.warnings = {"warning: image blocks no Program asked about: 0-2"};
    r.erased = {1, 2, 3, 4};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a refused seek", kStream);
    r.sets = {"host.stream-refuse-seek=0"};
    r.exit_code = 3;
    r.results = {{"Program", "ALG_OK (0)"}, {"Verify", "abort"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt", "\nexit 3: host abort in Verify: ERR_ZK_SEEK (689) at StdNand:"};
    r.programmed = {1, 2, 3, 4};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a query that does not answer 1", kStream);
    r.sets = {"host.stream-query-answer=2"};
    r.exit_code = 3;
    r.results = {{"Program", "abort"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt", "\nexit 3: host abort in Program: ERR_CONFIG (552) at StdNand:"};
    r.warnings = {"warning: image blocks no Program asked about: 0-2"};
    r.erased = {1, 2, 3, 4};
    rows.push_back(r);
  }
  {
    JobCase r = Row("error bits at the end of a load", kStream);
    r.sets = {"host.stream-error-bits=\"3:0x1000\""};
    r.exit_code = 3;
    r.results = {{"Program", "abort"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt", "\nexit 3: host abort in Program: ERR_RUNTIME (553) at NANDHardwareAPI_ZK:"};
    r.warnings = {"warning: image blocks no Program asked about: 1-2"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a load that stays busy", kStream);
    r.sets = {"host.stream-stuck-busy=2"};
    r.exit_code = 3;
    r.results = {{"Program", "abort"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt", "\nexit 3: host abort in Program: ERR_RUNTIME (553) at NANDHardwareAPI_ZK:"};
    r.warnings = {"warning: image blocks no Program asked about: 1-2"};
    rows.push_back(r);
  }
  return rows;
}

class StreamJob : public JobCaseTest {};

TEST_P(StreamJob, Runs) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Stream, StreamJob, testing::ValuesIn(Rows()), CaseName);

}  // namespace
}  // namespace e2e
