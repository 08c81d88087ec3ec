// The real engine object through the load module's signal exchange: built by AlgoCreate
// from this build's records, destroyed by ALG_DESTRUCT_SIG, and built again in the
// same process.
#include <string>
#include <vector>

#include "AlgSignals.h"
#include "EngineFixture.h"
#include "LM_Phapi.h"
#include "host/ModuleLink.h"
#include "ose/Kernel.h"
#include "ose/TraceSink.h"

namespace engine_test {
namespace {

// Runs the engine inside its load module on a simulated signal kernel and checks the replies, the
// object's lifetime and what is left behind. One test sends raw signals as an attached host
// process and compares number and size of the replies, the other goes through ModuleLink. The
// kernel, the aligned buffer and the host's memory are shared by successive runs in the process,
// so a run must end its module and leave them empty for the next.
struct Reply {
  SIGSELECT number;
  OSBUFSIZE size;
  bool operator==(const Reply&) const = default;
};

constexpr Reply kApiReply{ALG_API_SIG, sizeof(AlgApiSig)};
constexpr Reply kDestructReply{ALG_DESTRUCT_SIG, sizeof(AlgDestructSig)};

class LifecycleTest : public EngineTest {
 public:
  void SetUp() override {
    sim::ose::Reset();
    EngineTest::SetUp();
  }
  // Unloads the module first, while the programmer still exists; either pointer may be null if a
  // test stopped early. The kernel is reset last, after the fixture has finished with it.
  void TearDown() override {
    if (programmer_ && programmer_->Module()) programmer_->Module()->Unload();
    EngineTest::TearDown();
    sim::ose::Reset();
  }

  // One signal from the host to the application process, and every reply until the
  // module is quiet; an ALG_API_SIG reply's pointer goes to algorithm_.
  std::vector<Reply> Exchange(SIGSELECT number) {
    union SIGNAL* sig = alloc(number == ALG_API_SIG ? sizeof(AlgApiSig) : sizeof(AlgDestructSig), number);
    if (number == ALG_API_SIG) sig->algApiSig.progApi_p = &Host();
    send(&sig, sim::ose::FindProcess("lm_alg_main"));
    std::vector<Reply> replies;
    // In a signal selection the first element is the count, and 0 accepts any signal, so
    // unexpected replies are collected too and fail the comparison.
    static const SIGSELECT any[] = {0};
    while (union SIGNAL* reply = sim::ose::ReceiveUnlessQuiescent(any)) {
      replies.push_back({reply->sigNo, sigsize(&reply)});
      // Copies the pointer out before the signal buffer is freed. A later reply to
      // ALG_DESTRUCT_SIG does not clear it, so afterwards it only tells that an object was once
      // delivered.
      if (reply->sigNo == ALG_API_SIG) algorithm_ = reply->algApiSig.hbAlg_p;
      free_buf(&reply);
    }
    return replies;
  }

  // The module's end, as the host ends it.
  void EndModule() {
    union SIGNAL* end = alloc(sizeof(SIGSELECT), sim::ose::kEndModuleSignal);
    send(&end, sim::ose::MainProcess());
    sim::ose::AwaitModuleEnd();
  }

  HBAlgorithm* algorithm_ = nullptr;
};

TEST_F(LifecycleTest, SignalScriptsWithTheEngine) {
  struct Step {
    SIGSELECT number;
    std::vector<Reply> replies;
  };
  struct Script {
    const char* name;
    bool buffer_full;  // the object buffer is full before the module starts
    std::vector<Step> steps;
    const char* trace;  // a line the trace must hold
  };
  const Script scripts[] = {
      {"an unknown signal first waits for the serving loop",
       false,
       {{7, {}}, {ALG_API_SIG, {kApiReply}}, {ALG_DESTRUCT_SIG, {kDestructReply}}},
       "LmAlgInit(): Received unknown signal"},
      {"a second ALG_DESTRUCT_SIG destroys nothing",
       false,
       {{ALG_API_SIG, {kApiReply}}, {ALG_DESTRUCT_SIG, {kDestructReply}}, {ALG_DESTRUCT_SIG, {kDestructReply}}},
       "StdNand dtor"},
      {"no room for the object",
       true,
       {{ALG_API_SIG, {}}, {ALG_DESTRUCT_SIG, {kDestructReply}}},
       "LmAlgInit():  Unable to create algorithm."},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    Defaults();
    sim::ose::Reset();
    algorithm_ = nullptr;
    BuildProgrammer();
    if (script.buffer_full) {
      // Takes the whole buffer before the module starts, so creating the object must fail. This
      // one element is the test's own and is the 1 still counted at the end.
      ASSERT_NE(LM_Phapi::AlignedBufGet(LM_Phapi::kBufBytes), nullptr);
    }
    sim::ose::AttachedProcess host("host");
    ASSERT_TRUE(sim::ose::StartModule());
    // Without an object the ALG_API_SIG stays unanswered, yet ALG_DESTRUCT_SIG still gets its
    // reply.
    for (const Step& step : script.steps) EXPECT_EQ(Exchange(step.number), step.replies) << step.number;
    EXPECT_EQ(algorithm_ != nullptr, !script.buffer_full);
    EXPECT_EQ(TraceLines("StdNand dtor").size(), script.buffer_full ? 0u : 1u);
    EXPECT_EQ(TraceLines(script.trace).size(), 1u);
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), script.buffer_full ? 1u : 0u);
    EndModule();
    // Checked only after the module has ended; a signal buffer still allocated then was lost by
    // one side.
    EXPECT_TRUE(sim::ose::OutstandingBuffers().empty());
    Finish();
  }
}

TEST_F(LifecycleTest, CreateInitializeAndDestroyTwiceInOneProcess) {
  BuildProgrammer();
  for (int life = 0; life < 2; ++life) {
    SCOPED_TRACE(life);
    sim::ModuleLink& link = programmer_->LoadModule();
    ASSERT_TRUE(link.Loaded()) << link.Error();
    EXPECT_EQ(link.Type(), 5u);
    EXPECT_FALSE(link.Run(sim::kHostOpNone, [&] { link.Algorithm()->Initialize(); }).failed);
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 3u) << "object, interface and scheme";
    // Initialize must have taken host memory, otherwise the empty check after Destroy would prove
    // nothing.
    EXPECT_FALSE(Host().Memory().Live().empty());
    EXPECT_TRUE(link.Destroy()) << link.Error();
    // The second life starts from this empty buffer, so anything kept from the first would show in
    // its count of 3.
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
    EXPECT_TRUE(Host().Memory().Live().empty());
  }
}

}  // namespace
}  // namespace engine_test
