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
  // Each problem of the stream ends its operation in the module's abort.
  struct Abort {
    const char* name;
    const char* set;
    const char* op;
    const char* abort;    // the summary's exit line up to the abort's file
    const char* unasked;  // the image blocks the aborted Program never asked about
    bool nothing_written;  // the abort came before the first page
  };
  for (const Abort& a : {
           Abort{"a refused seek", "host.stream-refuse-seek=0", "Verify", "ERR_ZK_SEEK (689) at StdNand:", nullptr,
                 false},
           Abort{"a query that does not answer 1", "host.stream-query-answer=2", "Program", "ERR_CONFIG (552) at StdNand:",
                 "0-2", true},
           Abort{"error bits at the end of a load", "host.stream-error-bits=\"3:0x1000\"", "Program",
                 "ERR_RUNTIME (553) at NANDHardwareAPI_ZK:", "1-2", false},
           Abort{"a load that stays busy", "host.stream-stuck-busy=2", "Program",
                 "ERR_RUNTIME (553) at NANDHardwareAPI_ZK:", "1-2", false},
       }) {
    JobCase r = Row(a.name, kStream);
    r.sets = {a.set};
    r.exit_code = 3;
    r.results = {{a.op, "abort"}, {"PowerDown", "done"}};
    r.holds = {"summary.txt", std::string("\nexit 3: host abort in ") + a.op + ": " + a.abort};
    if (a.unasked) r.warnings = {std::string("warning: image blocks no Program asked about: ") + a.unasked};
    // A Verify's abort leaves what Program wrote.
    if (std::string(a.op) == "Verify") r.programmed = {1, 2, 3, 4};
    if (a.nothing_written) r.erased = {1, 2, 3, 4};
    rows.push_back(r);
  }
  return rows;
}

class StreamJob : public JobCaseTest {};

TEST_P(StreamJob, Runs) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Stream, StreamJob, testing::ValuesIn(Rows()), CaseName);

}  // namespace
}  // namespace e2e
