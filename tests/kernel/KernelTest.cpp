// The kernel model: selections and their order, sender, buffers, delay, quiescence, the
// module's end, and the calls outside the contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostAbort.h"
#include "clock/Clock.h"
#include "contract/Contract.h"
#include "ose/Kernel.h"

struct Probe {
  SIGSELECT sig_no;
  uint32_t tag;
};

union SIGNAL {
  SIGSELECT sig_no;
  Probe probe;
};

namespace {

using namespace sim::ose;

constexpr SIGSELECT kGo = 100;
constexpr SIGSELECT kNever[] = {1, 9999};

std::function<void()> g_body;
void RunBody() { g_body(); }

void WaitForever() { receive(kNever); }

SIGNAL* NewProbe(SIGSELECT no, uint32_t tag) {
  SIGNAL* s = alloc(sizeof(Probe), no);
  s->probe.tag = tag;
  return s;
}

class KernelTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    sim::clock::Reset();
    host_ = std::make_unique<AttachedProcess>("host");
  }
  void TearDown() override {
    Reset();
    host_.reset();
  }

  // Starts a module whose application process runs body; the test's thread is "host".
  void Start(std::function<void()> body) {
    g_body = std::move(body);
    ModuleImage image;
    image.entry = RunBody;
    image.main_name = "0000CAFE";
    ASSERT_TRUE(StartModule(image));
  }
  static PROCESS App() { return FindProcess("lm_alg_main"); }
  static void Send(PROCESS to, SIGSELECT no, uint32_t tag = 0) {
    SIGNAL* s = NewProbe(no, tag);
    send(&s, to);
  }
  // True when the module settled with nothing for the host.
  static bool Settled() {
    static const SIGSELECT any[] = {0};
    SIGNAL* s = ReceiveUnlessQuiescent(any);
    if (!s) return true;
    free_buf(&s);
    return false;
  }
  static void EndModule() {
    Send(MainProcess(), kEndModuleSignal);
    AwaitModuleEnd();
  }

  std::unique_ptr<AttachedProcess> host_;
};

struct Taken {
  SIGSELECT no;
  uint32_t tag;
  PROCESS from;
};

struct SelectionCase {
  const char* name;
  std::vector<Probe> queued;                    // sent before the go signal
  std::vector<std::vector<SIGSELECT>> selections;  // each {count, numbers...}
  std::vector<uint32_t> taken_tags;
};

TEST_F(KernelTest, ReceiveTakesTheOldestSignalTheSelectionTakesAndLeavesTheRestInOrder) {
  const SelectionCase cases[] = {
      {"one number, then a pair, then any", {{7, 1}, {3, 2}, {9, 3}, {3, 4}}, {{1, 3}, {2, 9, 7}, {0}, {0}}, {2, 1, 3, 4}},
      {"any takes arrival order", {{5, 1}, {6, 2}, {5, 3}}, {{0}, {0}, {0}}, {1, 2, 3}},
      {"a later match passes earlier ones", {{4, 1}, {8, 2}, {4, 3}}, {{1, 8}, {1, 4}, {1, 4}}, {2, 1, 3}},
      {"repeated numbers in a selection", {{2, 1}, {1, 2}}, {{3, 1, 1, 1}, {2, 2, 2}}, {2, 1}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Taken> taken;
    Start([&] {
      static const SIGSELECT go[] = {1, kGo};
      SIGNAL* g = receive(go);
      free_buf(&g);
      for (const std::vector<SIGSELECT>& sel : c.selections) {
        SIGNAL* s = receive(sel.data());
        taken.push_back({s->sig_no, s->probe.tag, sender(&s)});
        free_buf(&s);
      }
      WaitForever();
    });
    for (const Probe& p : c.queued) Send(App(), p.sig_no, p.tag);
    Send(App(), kGo);
    ASSERT_TRUE(Settled());

    std::vector<uint32_t> tags;
    for (const Taken& t : taken) {
      tags.push_back(t.tag);
      EXPECT_EQ(t.from, host_->pid());
      const auto sent = std::find_if(c.queued.begin(), c.queued.end(), [&](const Probe& p) { return p.tag == t.tag; });
      EXPECT_EQ(t.no, sent->sig_no);
    }
    EXPECT_EQ(tags, c.taken_tags);
    EndModule();
    EXPECT_TRUE(OutstandingBuffers().empty());
    Reset();
    host_ = std::make_unique<AttachedProcess>("host");
  }
}

TEST_F(KernelTest, BuffersCarryTheirNumberAndContentAndEveryCallIsRecorded) {
  struct Seen {
    SIGSELECT first_word = 0;
    OSBUFSIZE size = 0;
    bool aligned = false;
    bool own_sender = false;
    sim::clock::Nanos before = 0, after = 0;
  } seen;
  Start([&] {
    SIGNAL* big = alloc(0x1000, 42);
    seen.first_word = big->sig_no;
    seen.size = sigsize(&big);
    seen.aligned = reinterpret_cast<uintptr_t>(big) % alignof(void*) == 0;
    std::fill_n(reinterpret_cast<unsigned char*>(big) + sizeof(SIGSELECT), 0x1000 - sizeof(SIGSELECT), 0x5A);
    const PROCESS from = sender(&big);
    seen.own_sender = from == current_process();
    free_buf(&big);
    seen.before = sim::clock::Now();
    delay(10);
    seen.after = sim::clock::Now();
    SIGNAL* reply = NewProbe(43, 0xC0FFEE);
    send(&reply, FindProcess("host"));
    EXPECT_EQ(reply, nullptr);
    WaitForever();
  });
  static const SIGSELECT reply_only[] = {1, 43};
  SIGNAL* reply = ReceiveUnlessQuiescent(reply_only);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->probe.tag, 0xC0FFEEu);
  EXPECT_EQ(sender(&reply), App());
  EXPECT_EQ(seen.first_word, 42u);
  EXPECT_EQ(seen.size, 0x1000u);
  EXPECT_EQ(sigsize(&reply), sizeof(Probe));
  EXPECT_TRUE(seen.aligned);
  EXPECT_TRUE(seen.own_sender);
  EXPECT_EQ(seen.after - seen.before, 10'000'000u);

  const std::vector<BufferInfo> out = OutstandingBuffers();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].owner, host_->pid());
  EXPECT_EQ(out[0].signo, 43u);
  EXPECT_EQ(out[0].size, sizeof(Probe));
  EXPECT_FALSE(out[0].queued);
  free_buf(&reply);
  EXPECT_TRUE(OutstandingBuffers().empty());

  // The application process's calls, in order.
  std::vector<std::string> app_calls;
  for (const CallRecord& r : Calls())
    if (r.process == "lm_alg_main")
      app_calls.push_back(std::string(CallName(r.call)) + " " + std::to_string(r.signo) + " " + std::to_string(r.size));
  const std::vector<std::string> expected = {"alloc 42 4096",       "sigsize 42 4096",  "sender 42 4096",
                                             "current_process 0 0", "free_buf 42 4096", "delay 0 10",
                                             "alloc 43 8",          "send 43 8"};
  EXPECT_EQ(app_calls, expected);

  // delay needs no process: the engine's power-up runs on whatever thread the host has.
  std::thread([] { delay(2); }).join();
  EXPECT_EQ(Calls().back().call, Call::kDelay);
  EXPECT_EQ(Calls().back().process, "a thread that is no process");
  EndModule();
}

TEST_F(KernelTest, QuiescenceTellsWhenNoAnswerCanCome) {
  int echoed = 0;  // written by the module after each send
  Start([&] {
    static const SIGSELECT three[] = {1, 3};
    for (;;) {
      SIGNAL* s = receive(three);
      const PROCESS from = sender(&s);
      send(&s, from);
      ++echoed;
    }
  });
  static const SIGSELECT any[] = {0};
  // Nothing sent: quiescent.
  EXPECT_EQ(ReceiveUnlessQuiescent(any), nullptr);
  // A signal the process does not select stays queued and the module stays quiescent.
  Send(App(), 5);
  EXPECT_EQ(ReceiveUnlessQuiescent(any), nullptr);
  EXPECT_TRUE(Quiescent());
  // One it selects is answered before quiescence is declared.
  Send(App(), 3, 77);
  SIGNAL* echo = ReceiveUnlessQuiescent(any);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->probe.tag, 77u);
  free_buf(&echo);
  // What the process does after its send is done once it is quiescent again.
  AwaitQuiescence();
  EXPECT_EQ(echoed, 1);
  // Right after its answer the process may still be on its way back to receive.
  EXPECT_EQ(ReceiveUnlessQuiescent(any), nullptr);
  EXPECT_TRUE(Quiescent());
  EndModule();
  // The unselected 5 went with the module.
  EXPECT_TRUE(OutstandingBuffers().empty());
}

TEST_F(KernelTest, ModuleEndUnwindsBlockedProcessesPastTheirHostAbortCatch) {
  struct EndCase {
    const char* name;
    void (*wait)();
  };
  const EndCase cases[] = {
      {"blocked in receive", WaitForever},
      {"stopped itself", [] { stop(current_process()); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool caught = false, went_on = false;
    Start([&] {
      try {
        c.wait();
      } catch (const HostAbort&) {
        caught = true;
      }
      went_on = true;
    });
    ASSERT_TRUE(Settled());
    const PROCESS main = MainProcess();
    Send(main, 17);  // any signal but 252 is freed by the main process
    ASSERT_TRUE(Settled());
    EndModule();
    EXPECT_FALSE(caught);
    EXPECT_FALSE(went_on);
    EXPECT_FALSE(ModuleRunning());
    EXPECT_TRUE(OutstandingBuffers().empty());

    std::vector<std::string> main_calls;
    for (const CallRecord& r : Calls())
      if (r.pid == main) main_calls.push_back(std::string(CallName(r.call)) + " " + std::to_string(r.signo));
    EXPECT_EQ(main_calls, (std::vector<std::string>{"receive 17", "free_buf 17", "receive 252", "free_buf 252"}));
    for (const ProcessInfo& p : Processes())
      if (p.kind != ProcessKind::kHost) {
        EXPECT_EQ(p.state, ProcessState::kEnded) << p.name;
      }
    Reset();
    host_ = std::make_unique<AttachedProcess>("host");
  }
}

TEST_F(KernelTest, StartUpCreatesTheMainAndApplicationProcessesAndASecondLifeRenamesThem) {
  Start(WaitForever);
  const PROCESS first_app = App();
  std::vector<ProcessInfo> procs = Processes();
  auto find = [&](const std::string& name) {
    return *std::find_if(procs.begin(), procs.end(), [&](const ProcessInfo& p) { return p.name == name; });
  };
  const ProcessInfo main = find("0000CAFE");
  EXPECT_EQ(main.priority, 20u);
  EXPECT_EQ(main.stack, 0x1000u);
  EXPECT_EQ(main.kind, ProcessKind::kModuleMain);
  EXPECT_EQ(main.pid, MainProcess());
  const ProcessInfo app = find("lm_alg_main");
  EXPECT_EQ(app.priority, 13u);
  EXPECT_EQ(app.stack, 4000u);
  EXPECT_EQ(app.kind, ProcessKind::kModule);

  // A second start while one runs is refused.
  ModuleImage again;
  again.entry = RunBody;
  EXPECT_FALSE(StartModule(again));
  EXPECT_EQ(sim::TakeContractViolations(), std::vector<std::string>{"kernel: start-up: a load module is already running"});

  EndModule();
  Start(WaitForever);
  EXPECT_NE(App(), first_app);
  EXPECT_TRUE(Settled());
  EndModule();
}

struct BreakCase {
  const char* name;
  std::function<void(PROCESS app)> host;
  std::string expected;
  void (*module)() = WaitForever;
};

TEST_F(KernelTest, CallsOutsideTheContractAreRecordedNamingTheCall) {
  const BreakCase cases[] = {
      {"free twice",
       [](PROCESS) {
         SIGNAL* s = NewProbe(5, 0);
         SIGNAL* copy = s;
         free_buf(&s);
         free_buf(&copy);
       },
       "kernel: free_buf by host: buffer freed twice"},
      {"free of a buffer handed on",
       [](PROCESS app) {
         SIGNAL* s = NewProbe(5, 0);
         SIGNAL* copy = s;
         send(&s, app);
         free_buf(&copy);
       },
       "kernel: free_buf by host: buffer of signal 5 queued at lm_alg_main"},
      {"send of a buffer handed on",
       [](PROCESS app) {
         SIGNAL* s = NewProbe(6, 0);
         SIGNAL* copy = s;
         send(&s, app);
         send(&copy, app);
       },
       "kernel: send by host: buffer of signal 6 queued at lm_alg_main"},
      {"free of memory that is no signal",
       [](PROCESS) {
         Probe fake{5, 0};
         SIGNAL* s = reinterpret_cast<SIGNAL*>(&fake);
         free_buf(&s);
       },
       "kernel: free_buf by host: not a signal buffer"},
      {"send to a process that never existed",
       [](PROCESS) {
         SIGNAL* s = NewProbe(7, 0);
         send(&s, 0x7777);
         EXPECT_NE(s, nullptr);  // still the caller's
         free_buf(&s);
       },
       "kernel: send by host: to process 0x7777, which never existed"},
      {"alloc above the largest signal size",
       [](PROCESS) { EXPECT_EQ(alloc(0x1001, 1), nullptr); },
       "kernel: alloc by host: 4097 bytes for signal 1, outside 4 to 0x1000 (refused)"},
      {"negative selection count",
       [](PROCESS) {
         const SIGSELECT negative[] = {static_cast<SIGSELECT>(-1), 3};
         EXPECT_EQ(ReceiveUnlessQuiescent(negative), nullptr);
       },
       "kernel: receive by host: negative selection count (taken as any signal)"},
      {"host receive with nothing left to come",
       [](PROCESS) {
         static const SIGSELECT three[] = {1, 3};
         EXPECT_EQ(receive(three), nullptr);
       },
       "kernel: receive by host: no process is left that could send"},
      {"a module process keeps a buffer to the end",
       [](PROCESS) {}, "kernel: module end: lm_alg_main still owns a buffer of signal 9 (8 bytes)",
       [] {
         SIGNAL* kept = NewProbe(9, 0);
         (void)kept;
         WaitForever();
       }},
      {"the application process returns", [](PROCESS) {}, "kernel: process lm_alg_main returned from its entry",
       [] {}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.module);
    ASSERT_TRUE(Settled());
    c.host(App());
    EndModule();
    EXPECT_EQ(sim::TakeContractViolations(), std::vector<std::string>{c.expected});
    EXPECT_TRUE(OutstandingBuffers().empty());
    Reset();
    host_ = std::make_unique<AttachedProcess>("host");
  }
}

}  // namespace
