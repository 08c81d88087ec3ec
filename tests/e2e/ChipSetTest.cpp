// Whole jobs on chips of this build's identification sets: the set the sockets agree on,
// a tie between two makers, a mark only the set's own scan finds, a maker no set knows.
#include "E2eJob.h"

namespace e2e {
namespace {

// Gives one maker code per socket, in socket order, as job settings.
std::vector<std::string> Makers(const char* m1, const char* m2, const char* m3, const char* m4) {
  return {std::string("socket1.maker=") + m1, std::string("socket2.maker=") + m2, std::string("socket3.maker=") + m3,
          std::string("socket4.maker=") + m4};
}

const std::vector<std::string> kAllOk{"ok", "ok", "ok", "ok"};
const std::vector<std::string> kAllOff{"off", "off", "off", "off"};

// Each row is a whole job with its expected outcome; the selected set is checked through the
// trace, since the results alone would not show which one was used.
std::vector<JobCase> Rows() {
  std::vector<JobCase> rows;
  {
    JobCase r = Row("four chips of the second maker take its set", kProcessor);
    r.sets = Makers("0xEC", "0xEC", "0xEC", "0xEC");
    r.results = {{"IDCheck", "pass (1)"}, {"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
    r.sockets = {{"Read socket 4", kAllOk}};
    r.programmed = {1, 2, 3, 4};
    r.holds = {"trace.log", "Selected ID Set: 1\n"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a tie between two makers takes the first set and the others go off", kProcessor);
    r.sets = With(Makers("0x2C", "0x2C", "0xEC", "0xEC"), {"host.on-failure=\"switch-off\""});
    // Two sockets end switched off, so the job reports failure although the operations pass on the
    // remaining two.
    r.exit_code = 1;
    r.reports = {"PowerUp  ID_CHECK (0)  mask 0x03 (sockets 3, 4)  address 0/0 (0x00000000)"};
    r.results = {{"IDCheck", "pass (1)"}, {"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
    r.sockets = {{"Program", {"ok", "ok", "off", "off"}}, {"PowerDown", {"ok", "ok", "off", "off"}}};
    // The lists follow the split: sockets 1 and 2 hold the image, while 3 and 4 stay erased and
    // produce no read. In the mask, socket s is bit 4 - s, so sockets 3 and 4 give 0x03.
    r.programmed = {1, 2};
    r.erased = {3, 4};
    r.no_read = {3, 4};
    r.holds = {"trace.log", "Selected ID Set: 0\n"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a mark on the last page only is found by the third set's scan", kProcessor);
    r.sets = With(Makers("0x01", "0x01", "0x01", "0x01"), {"socket2.marks=[\"1/63\"]"});
    r.results = {{"IDCheck", "pass (1)"}, {"Program", "ALG_OK (0)"}, {"Verify", "ALG_OK (0)"}};
    r.programmed = {1, 2, 3, 4};
    r.bad_socket = 2;
    // This is the place marked in the settings as "1/63", block 1 and its last page, on socket 2
    // alone.
    r.bad = {.block = 1, .page = 63};
    r.holds = {"trace.log", "Selected ID Set: 2\n"};
    rows.push_back(r);
  }
  {
    JobCase r = Row("a maker no set knows fails identification everywhere", kProcessor);
    r.sets = With(Makers("0x98", "0x98", "0x98", "0x98"), {"host.on-failure=\"switch-off\""});
    r.exit_code = 1;
    r.reports = {"PowerUp  ID_CHECK (0)  mask 0x0F (sockets 1, 2, 3, 4)  address 0/0 (0x00000000)"};
    // Identification leaves no socket on, so the later operations must find them all off and the
    // chips must remain erased.
    r.sockets = {{"IDCheck", kAllOff}, {"Program", kAllOff}, {"PowerDown", kAllOff}};
    r.erased = {1, 2, 3, 4};
    r.no_read = {1, 2, 3, 4};
    rows.push_back(r);
  }
  return rows;
}

class ChipSetJob : public JobCaseTest {};

TEST_P(ChipSetJob, Runs) { RunCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Makers, ChipSetJob, testing::ValuesIn(Rows()), CaseName);

}  // namespace
}  // namespace e2e
