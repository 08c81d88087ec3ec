// The error and log wrappers: event-log lines and pieces, the debug printf's routing
// and bound, and raising before a host is known.
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ShellFixture.h"

namespace {

using shell_test::ShellTest;
using Lines = std::vector<std::string>;

// Adds only a configuration helper to the shell fixture, so that each test decides for itself
// whether a host is merely built or also registered.
class EvtLogTest : public ShellTest {
 protected:
  // The setting is present in both cases, as 1 or 0, so the off case tests a stored zero and not a
  // missing entry.
  sim::ProgrammerConfig DebugInEventLog(bool on) {
    sim::ProgrammerConfig c;
    c.host.values["Debug Messages in Eventlog"] = on ? 1 : 0;
    return c;
  }
};

// Every case gives the exact lines the host should receive. The 200 characters come out as 85, 85
// and 30. Runs of line ends yield no empty lines, and text of exactly 85 characters followed by a
// LF yields no empty second piece.
TEST_F(EvtLogTest, Post2EvtLogPostsLinesInPiecesOf85) {
  const std::string long_line(200, 'x');
  struct Case {
    const char* what;
    std::string text;
    Lines posted;
  } cases[] = {
      {"LF CR LF between two lines", "first\n\r\nsecond", {"first", "second"}},
      {"a 200-character line", long_line, {long_line.substr(0, 85), long_line.substr(85, 85), long_line.substr(170)}},
      {"a CR before a LF stays in its line", "a\rb\nc\r", {"a\rb", "c"}},
      {"only line ends", "\r\n\n\r", {}},
      {"CRs alone end lines when no LF is left", "one\rtwo\r\rthree", {"one", "two", "three"}},
      {"an 85-character line is one piece", long_line.substr(0, 85) + "\n", {long_line.substr(0, 85)}},
  };
  Registered();
  // One host serves all the cases and its log keeps growing, so each case compares only what was
  // added after this index.
  std::size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Post2EvtLog(c.text.c_str());
    const Lines& log = Host().EventLog();
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(seen), log.end()), c.posted);
    seen = log.size();
  }
}

TEST_F(EvtLogTest, FcPrintfRoutesByTheDebugSetting) {
  struct Case {
    const char* what;
    std::optional<bool> debug;  // unset: nobody registered
    bool to_event_log;
  } cases[] = {
      {"uninitialised", std::nullopt, false},
      {"debug on", true, true},
      {"debug off", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Registration outlives a loop round, so without this reset the setting read in one case would
    // still hold in the next.
    ModuleTestReset();
    sim::trace::Clear();
    if (c.debug) {
      Registered(DebugInEventLog(*c.debug));
    } else {
      // The setting is on here but no host is registered, so the text must still go to the trace:
      // the setting counts only once a host is known.
      Build(DebugInEventLog(true));
    }
    // The result is the formatted length with both line ends: 13 for "block 12 bad" and its LF,
    // plus 10 for "next line" and its LF.
    EXPECT_EQ(fc_printf("block %d bad\nnext %s\n", 12, "line"), 23);
    const Lines expected{"block 12 bad", "next line"};
    EXPECT_EQ(Host().EventLog(), c.to_event_log ? expected : Lines{});
    EXPECT_EQ(TraceLines(), c.to_event_log ? Lines{} : expected);
  }
}

TEST_F(EvtLogTest, FcPrintfCutsAt999Characters) {
  const std::string setting(1500, 's');
  Build();
  // The result is the number of characters kept, not the 1500 that the full text would need.
  EXPECT_EQ(fc_printf("%s", setting.c_str()), 999);
  EXPECT_EQ(sim::trace::Text(), setting.substr(0, 999));

  ModuleTestReset();
  // The second round sends the same text to the event log, where the cut to 999 comes first and
  // the split into pieces of 85 after it.
  Registered(DebugInEventLog(true));
  EXPECT_EQ(fc_printf("%s", setting.c_str()), 999);
  const Lines& log = Host().EventLog();
  // Asserted rather than expected, because back() on an empty log would be undefined.
  ASSERT_EQ(log.size(), 12u);  // 11 pieces of 85, then 64
  EXPECT_EQ(log.back().size(), 64u);
}

TEST_F(EvtLogTest, WithoutAHost) {
  // The host exists but is not registered, so the module knows of none until the explicit
  // registration further down.
  Build();
  // The services' own raise only traces and comes back.
  LM_Phapi::ExceptionThrow(ERR_RUNTIME, 12, "Scheme", "Missing parameter: x");
  // A null message drops the colon as well as the text from the traced line.
  LM_Phapi::ExceptionThrow(ERR_ARG_RANGE, 34, "Scheme", nullptr);
  EXPECT_EQ(TraceLines(), (Lines{"Error at Scheme line 12: Missing parameter: x", "Error at Scheme line 34"}));

  // ExcErrorMsg must not return: it traces likewise and aborts by itself.
  sim::trace::Clear();
  // Raised gives back the abort that ended the call, or nothing if the call returned, so an empty
  // result here would mean that ExcErrorMsg came back.
  const std::optional<HostAbort> abort =
      Raised([] { ExcErrorMsg(ERR_ASSERT, 56, "Scheme", "assert failed: nBlk<m_nBlocks"); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ASSERT);
  EXPECT_EQ(abort->line, 56);
  EXPECT_EQ(abort->file, "Scheme");
  EXPECT_EQ(abort->message, "assert failed: nBlk<m_nBlocks");
  EXPECT_EQ(TraceLines(), Lines{"Error at Scheme line 56: assert failed: nBlk<m_nBlocks"});
  // Raising must not register or initialise anything as a side effect.
  EXPECT_FALSE(LM_Phapi::m_initialized);
  EXPECT_EQ(SysEvtChk(), 0u);
  // Log lines have nowhere to go but the trace.
  sim::trace::Clear();
  Post2EvtLog("one\ntwo");
  EXPECT_EQ(TraceLines(), (Lines{"one", "two"}));

  // With a host both reach it once.
  sim::trace::Clear();
  LM_Phapi::LMRegisterAPI(&Host());
  const std::optional<HostAbort> hosted = Raised([] { ExcErrorMsg(ERR_CONFIG, 78, "Scheme", nullptr); });
  ASSERT_TRUE(hosted);
  EXPECT_EQ(hosted->code, ERR_CONFIG);
  // The host's list holds this abort alone, so the earlier hostless one never went through it.
  EXPECT_EQ(Host().Aborts().size(), 1u);
  EXPECT_TRUE(TraceLines().empty());
}

}  // namespace
