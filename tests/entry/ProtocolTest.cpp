// The signal protocol as the host sees it, one script of signals per row, each on a fresh
// module: the replies (or none) after every signal, the entry process's trace, the
// object's life and the object buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlgSignals.h"
#include "EntryFixture.h"
#include "LM_Phapi.h"

namespace entry_test {
namespace {

using namespace sim::ose;

struct Reply {
  SIGSELECT number;
  OSBUFSIZE size;
  bool operator==(const Reply&) const = default;
};

struct Step {
  SIGSELECT send;
  std::vector<Reply> replies;  // until the module falls quiet
  uint32_t elements;           // object-buffer elements after the step
};

struct Script {
  const char* name;
  bool create_fails;  // the object buffer is full before the module starts
  std::vector<Step> steps;
  std::vector<std::string> trace;
  int built;
  int destroyed;
};

constexpr OSBUFSIZE kApi = sizeof(AlgApiSig);
constexpr OSBUFSIZE kDestruct = sizeof(AlgDestructSig);
constexpr Reply kApiReply{ALG_API_SIG, kApi};
constexpr Reply kDestructReply{ALG_DESTRUCT_SIG, kDestruct};

const char kReceived[] = "LmAlgInit():  Received ptr to ProgAPI\n";
const char kSent[] = "LmAlgInit():  Sent ptr to HBAlgorithm.\n";
const char kUnknown[] = "LmAlgInit(): Received unknown signal\n";
const char kDestructed[] = "HBAlg Destruct: manual delete from LM_Phapi buffer\n";
const char kNoAlgorithm[] = "LmAlgInit():  Unable to create algorithm.\n";

class ProtocolTest : public EntryTest {
 protected:
  // Sends one signal from the host to the application process and takes every reply
  // until the module is quiet; an ALG_API_SIG reply's pointer goes to *algorithm.
  std::vector<Reply> Exchange(SIGSELECT number, HBAlgorithm** algorithm) {
    union SIGNAL* sig = alloc(number == ALG_API_SIG ? kApi : kDestruct, number);
    if (number == ALG_API_SIG) sig->algApiSig.progApi_p = &Host();
    send(&sig, FindProcess("lm_alg_main"));
    std::vector<Reply> replies;
    static const SIGSELECT any[] = {0};
    while (union SIGNAL* reply = ReceiveUnlessQuiescent(any)) {
      EXPECT_EQ(sender(&reply), FindProcess("lm_alg_main"));
      replies.push_back({reply->sigNo, sigsize(&reply)});
      if (reply->sigNo == ALG_API_SIG && sigsize(&reply) == kApi) *algorithm = reply->algApiSig.hbAlg_p;
      free_buf(&reply);
    }
    return replies;
  }
};

TEST_F(ProtocolTest, EachScriptGetsItsRepliesTraceAndObjectLife) {
  const Script scripts[] = {
      {"3 then 4", false, {{3, {kApiReply}, 1}, {4, {kDestructReply}, 0}}, {kReceived, kSent, kDestructed}, 1, 1},
      {"a second 4 is answered and destroys nothing",
       false,
       {{3, {kApiReply}, 1}, {4, {kDestructReply}, 0}, {4, {kDestructReply}, 0}},
       {kReceived, kSent, kDestructed},
       1,
       1},
      {"another number first waits for the serving loop",
       false,
       {{7, {}, 1}, {3, {kApiReply}, 1}},
       {kReceived, kSent, kUnknown},
       1,
       0},
      {"4 before 3 is served after the exchange",
       false,
       {{4, {}, 1}, {3, {kApiReply, kDestructReply}, 0}},
       {kReceived, kSent, kDestructed},
       1,
       1},
      {"3 twice", false, {{3, {kApiReply}, 1}, {3, {}, 1}}, {kReceived, kSent, kUnknown}, 1, 0},
      {"an unknown number while serving",
       false,
       {{3, {kApiReply}, 1}, {99, {}, 1}, {4, {kDestructReply}, 0}},
       {kReceived, kSent, kUnknown, kDestructed},
       1,
       1},
      {"AlgoCreate failing: 3 is never answered, 4 is",
       true,
       {{3, {}, 1}, {4, {kDestructReply}, 1}},
       {kNoAlgorithm, kUnknown},
       0,
       0},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    Build();
    if (script.create_fails) {
      ASSERT_NE(LM_Phapi::AlignedBufGet(LM_Phapi::kBufBytes), nullptr);
    }
    ASSERT_TRUE(StartModule());
    AttachedProcess host("host");

    HBAlgorithm* algorithm = nullptr;
    for (const Step& step : script.steps) {
      SCOPED_TRACE("signal " + std::to_string(step.send));
      EXPECT_EQ(Exchange(step.send, &algorithm), step.replies);
      EXPECT_EQ(LM_Phapi::AlignedBufElements(), step.elements);
    }
    EXPECT_EQ(EntryTrace(), script.trace);
    EXPECT_EQ(Count("built"), script.built);
    EXPECT_EQ(Count("destroyed"), script.destroyed);
    EXPECT_EQ(Count("operator delete"), 0);
    if (script.built) {
      EXPECT_EQ(algorithm, static_cast<HBAlgorithm*>(TestAlgorithm::Last()));
    }

    union SIGNAL* end = alloc(kDestruct, kEndModuleSignal);
    send(&end, MainProcess());
    AwaitModuleEnd();
    EXPECT_TRUE(OutstandingBuffers().empty());
    host.Detach();
    // An object the script left alive gives its heap back.
    if (script.built > script.destroyed) HBAlgorithm::AlgorithmDestruct(algorithm);
    Restart();
  }
}

}  // namespace
}  // namespace entry_test
