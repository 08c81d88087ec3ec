// The host's side of the exchange with the test algorithm: the pointers traded, the
// views of one object, operations on the host's thread, destruction, module end, a
// failed load, and two module lives in one process.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AlgSignals.h"
#include "EntryFixture.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "board/AddressMap.h"
#include "ose/Heap.h"

namespace entry_test {
namespace {

using sim::ModuleLink;
using sim::ose::ModuleImage;

// Gives the earliest record under that name, so a repeated call stays hidden behind the first.
// Null means the call has not been recorded so far, which the tests use to show that an operation
// or the destructor did not run.
const AlgCall* Find(const std::string& name) {
  for (const AlgCall& c : TestAlgorithm::Calls())
    if (c.name == name) return &c;
  return nullptr;
}

// Host processes are left out because the test's own thread counts as one and outlives the module.
// An empty process list also gives true.
bool ModuleProcessesEnded() {
  for (const sim::ose::ProcessInfo& p : sim::ose::Processes())
    if (p.kind != sim::ose::ProcessKind::kHost && p.state != sim::ose::ProcessState::kEnded) return false;
  return true;
}

class ExchangeTest : public EntryTest {};

TEST_F(ExchangeTest, TheExchangeTradesThePointersAndEveryViewReachesTheOneObject) {
  Build();
  // Taken after Build and before the load, so the programmer's own allocations are in the baseline
  // and the comparison after Destroy measures the module's object alone.
  const uint32_t heap_before = sim::heap::InUse();
  ModuleLink& link = programmer_->LoadModule();
  ASSERT_TRUE(link.Loaded()) << link.Error();
  TestAlgorithm* alg = TestAlgorithm::Last();
  ASSERT_NE(alg, nullptr);

  // Built and handed the host's pointer on the module's thread, where the hardware
  // services registered the host and initialised themselves from it.
  const std::thread::id host_thread = std::this_thread::get_id();
  ASSERT_NE(Find("ProgApiPtrSet"), nullptr);
  EXPECT_NE(Find("built")->thread, host_thread);
  EXPECT_EQ(Find("ProgApiPtrSet")->thread, Find("built")->thread);
  EXPECT_EQ(Find("ProgApiPtrSet")->arg, static_cast<ProgAPI*>(&Host()));
  EXPECT_TRUE(LM_Phapi::m_initialized);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &Host());
  EXPECT_EQ(theLM_Phapi.m_BoardType, 1u);
  EXPECT_EQ(theLM_Phapi.m_FpgaReg6, sim::addr::FpgaReg(6));
  EXPECT_EQ(theLM_Phapi.m_GangSktBase, sim::addr::kGangPort);

  // The reply carries the object's HBAlgorithm view; the other views are of the same object.
  EXPECT_EQ(link.Type(), 5u);
  EXPECT_EQ(link.Algorithm(), static_cast<HBAlgorithm*>(alg));
  EXPECT_EQ(link.Flash(), static_cast<FlashAlg*>(alg));
  EXPECT_EQ(link.ImagePaging(), static_cast<AlgImagePaging*>(alg));
  // The casts to void* compare raw addresses. The two bases sit at different places in one object,
  // so each view has to come from a real conversion; reusing the HBAlgorithm address as an
  // AlgImagePaging pointer would call through the wrong base.
  EXPECT_NE(static_cast<void*>(link.ImagePaging()), static_cast<void*>(link.Algorithm()));

  ImagePageInfo window{};
  // Starts at -1 so that the 0 checked below can only have come from Program.
  int result = -1;
  const sim::OperationOutcome programmed =
      link.Run(sim::kHostOpProgram, [&] { result = link.ImagePaging()->Program(window); });
  EXPECT_FALSE(programmed.failed);
  EXPECT_EQ(result, 0);
  ASSERT_NE(Find("Program"), nullptr);
  EXPECT_EQ(Find("Program")->thread, host_thread);
  EXPECT_EQ(Find("Program")->self, alg);
  EXPECT_EQ(Find("Program")->arg, &window);

  // No destruction while an operation runs.
  EXPECT_THROW(link.Run(sim::kHostOpNone, [&] { link.Destroy(); }), std::logic_error);
  EXPECT_TRUE(link.Loaded());
  EXPECT_EQ(Find("destroyed"), nullptr);

  ASSERT_EQ(LM_Phapi::AlignedBufElements(), 1u);
  // Clearing here lets the comparison below be exact: the whole trace must then be the one line
  // that the destruction writes.
  sim::trace::Clear();
  EXPECT_TRUE(link.Destroy()) << link.Error();
  EXPECT_FALSE(link.Loaded());
  EXPECT_EQ(sim::trace::Text(), "HBAlg Destruct: manual delete from LM_Phapi buffer\n");
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  EXPECT_NE(Find("destroyed"), nullptr);
  // The object lives in the LM_Phapi buffer, so its destructor runs but operator delete must not.
  // The buffer count falls from 1 to 0 instead, and the heap is back at its baseline before the
  // module itself ends.
  EXPECT_EQ(Find("operator delete"), nullptr);
  EXPECT_EQ(sim::heap::InUse(), heap_before);

  link.End();
  EXPECT_FALSE(sim::ose::ModuleRunning());
  EXPECT_TRUE(ModuleProcessesEnded());
  EXPECT_TRUE(sim::ose::OutstandingBuffers().empty());
}

// An unknown board makes ProgApiPtrSet abort during the exchange, yet the entry process still
// replies, so the load succeeds with m_initialized left false. The first abort never reaches the
// host; the next operation runs into the same error, and this time it arrives there as a failed
// operation.
TEST_F(ExchangeTest, AnAbortAtTheExchangeIsAnsweredAndMetAgainByTheNextOperation) {
  sim::ProgrammerConfig config;
  config.board.type = sim::BoardType::kUnknown;
  Build(config);
  ModuleLink& link = programmer_->LoadModule();
  ASSERT_TRUE(link.Loaded()) << link.Error();

  const std::vector<std::string> trace = EntryTrace();
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0], "LmAlgInit():  Received ptr to ProgAPI\n");
  // Only the start of the line is compared, since the text after "at " is not fixed by this test.
  EXPECT_EQ(trace[1].rfind("LmAlgInit(): ProgApiPtrSet aborted: error 37 at ", 0), 0u) << trace[1];
  EXPECT_EQ(trace[2], "LmAlgInit():  Sent ptr to HBAlgorithm.\n");
  ASSERT_EQ(Host().Aborts().size(), 1u);
  EXPECT_EQ(Host().Aborts()[0].code, ERR_BOARD_TYPE);
  EXPECT_FALSE(Host().Aborts()[0].reached_host);
  EXPECT_FALSE(LM_Phapi::m_initialized);

  const sim::OperationOutcome erased = link.Run(sim::kHostOpNone, [&] { link.Flash()->Erase(); });
  EXPECT_TRUE(erased.failed);
  ASSERT_TRUE(erased.abort.has_value());
  EXPECT_EQ(erased.abort->code, ERR_BOARD_TYPE);
  EXPECT_TRUE(erased.abort->reached_host);
  EXPECT_EQ(Find("Erase"), nullptr);  // the operation went no further

  EXPECT_TRUE(link.Destroy()) << link.Error();
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
}

// Stand-ins for a module that answers ALG_API_SIG wrongly: each answers the first
// signal 3 in its own way and then only frees what it gets.
template <void (*Answer)(union SIGNAL** request)>
void WrongModule() {
  // The first element of a selection is the count of signal numbers that follow. This one waits
  // for ALG_API_SIG alone and leaves other signals queued, while the {0} below accepts any number.
  static const SIGSELECT api[] = {1, ALG_API_SIG};
  static const SIGSELECT any[] = {0};
  union SIGNAL* request = receive(api);
  // The answer comes before the free because Reply reads the sender out of the request buffer.
  Answer(&request);
  free_buf(&request);
  for (;;) {
    union SIGNAL* sig = receive(any);
    free_buf(&sig);
  }
}

void Reply(union SIGNAL** request, OSBUFSIZE size, SIGSELECT number, HBAlgorithm* algorithm) {
  union SIGNAL* reply = alloc(size, number);
  // A buffer cut to the signal number has no room for the pointer, and writing it would run past
  // the end.
  if (size >= sizeof(AlgApiSig)) reply->algApiSig.hbAlg_p = algorithm;
  // Sending hands the reply over to the receiver; the request stays with the caller, which frees
  // it.
  send(&reply, sender(request));
}

// A non-null, aligned address with no object behind it. It must never be dereferenced, so the load
// has to reject the reply by its number first.
HBAlgorithm* const kSomeObject = reinterpret_cast<HBAlgorithm*>(alignof(std::max_align_t));
void AnotherNumber(union SIGNAL** request) { Reply(request, sizeof(AlgApiSig), 5, kSomeObject); }
void TooShort(union SIGNAL** request) { Reply(request, sizeof(SIGSELECT), ALG_API_SIG, nullptr); }
void NullAlgorithm(union SIGNAL** request) { Reply(request, sizeof(AlgApiSig), ALG_API_SIG, nullptr); }

TEST_F(ExchangeTest, AFailedLoadIsReportedAndTheObjectIsNeverCalled) {
  struct FailedLoad {
    const char* name;
    void (*entry)();  // null: the linked module, with AlgoCreate building nothing
    std::string error;
  };
  const FailedLoad cases[] = {
      {"AlgoCreate builds nothing", nullptr,
       "load module: no answer to ALG_API_SIG (the module waits with nothing to do)"},
      {"another number", WrongModule<AnotherNumber>, "load module: ALG_API_SIG answered with signal 5"},
      {"another size", WrongModule<TooShort>,
       "load module: ALG_API_SIG answered with 4 bytes, not " + std::to_string(sizeof(AlgApiSig))},
      {"a null pointer", WrongModule<NullAlgorithm>, "load module: ALG_API_SIG answered with a null algorithm"},
  };
  for (const FailedLoad& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFactory nothing(nullptr);
    Build();
    ModuleImage image = sim::ose::LinkedModule();
    // Replaces the entry in this case's copy of the image; the null row keeps the linked module's
    // own entry and relies on the empty factory above.
    if (c.entry) image.entry = c.entry;
    ModuleLink& link = programmer_->LoadModule(image);
    EXPECT_FALSE(link.Loaded());
    EXPECT_EQ(link.Error(), c.error);
    EXPECT_EQ(link.Algorithm(), nullptr);
    EXPECT_EQ(link.ImagePaging(), nullptr);
    // Shows that Run on a failed load reports failure without calling the operation at all.
    bool ran = false;
    EXPECT_TRUE(link.Run(sim::kHostOpNone, [&] { ran = true; }).failed);
    EXPECT_FALSE(ran);
    if (!c.entry) {
      // With no object built, signal 3 falls through to the serving loop, which logs it as
      // unknown; hence two lines and no reply.
      EXPECT_EQ(EntryTrace(), (std::vector<std::string>{"LmAlgInit():  Unable to create algorithm.\n",
                                                        "LmAlgInit(): Received unknown signal\n"}));
    }
    link.Unload();
    EXPECT_FALSE(sim::ose::ModuleRunning());
    // Unload sent no ALG_DESTRUCT_SIG for an object it never got.
    for (const sim::ose::CallRecord& r : sim::ose::Calls())
      if (r.process == "host") {
        EXPECT_NE(r.signo, ALG_DESTRUCT_SIG) << sim::ose::CallName(r.call);
      }
    EXPECT_TRUE(sim::ose::OutstandingBuffers().empty());
    // Destroys the programmer that handed out link, so link must not be used after this.
    Restart();
  }
}

int g_resets = 0;
void CountedReset() {
  // Counts and still does the real reset, so the second life does not start on the first one's
  // static state.
  ++g_resets;
  ModuleTestReset();
}

TEST_F(ExchangeTest, TwoModuleLivesInOneProcessWithTheResetBetween) {
  Build();
  ModuleImage image = sim::ose::LinkedModule();
  image.test_reset = CountedReset;
  const uint32_t heap_before = sim::heap::InUse();
  std::vector<TestAlgorithm*> objects;
  for (int life = 0; life < 2; ++life) {
    SCOPED_TRACE("life " + std::to_string(life));
    g_resets = 0;
    ModuleLink& link = programmer_->LoadModule(image);
    ASSERT_TRUE(link.Loaded()) << link.Error();
    // Only the second life fixes the count: exactly one reset between the two lives.
    if (life > 0) {
      EXPECT_EQ(g_resets, 1);
    }
    objects.push_back(TestAlgorithm::Last());
    EXPECT_EQ(LM_Phapi::m_flashapi_p, &Host());
    EXPECT_FALSE(link.Run(sim::kHostOpNone, [&] { link.Flash()->Erase(); }).failed);
    EXPECT_TRUE(link.Destroy()) << link.Error();
    link.End();
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
    EXPECT_EQ(sim::heap::InUse(), heap_before);
    EXPECT_TRUE(sim::ose::OutstandingBuffers().empty());
    EXPECT_TRUE(ModuleProcessesEnded());
  }
  // The record runs across both lives, as only Restart clears it, so the four calls appear twice
  // in order.
  EXPECT_EQ(TestAlgorithm::CallNames(),
            (std::vector<std::string>{"built", "ProgApiPtrSet", "Erase", "destroyed", "built", "ProgApiPtrSet",
                                      "Erase", "destroyed"}));

  // A load while a module lives ends that life first: its object is destroyed, its
  // module ended, and the reset runs before the next start.
  ModuleLink first(Host(), image);
  ASSERT_TRUE(first.Load()) << first.Error();
  // Zeroed after the first load, so the 1 expected below belongs to the second load alone.
  g_resets = 0;
  ModuleLink second(Host(), image);
  ASSERT_TRUE(second.Load()) << second.Error();
  EXPECT_FALSE(first.ModuleRunning());
  EXPECT_FALSE(first.Loaded());
  EXPECT_EQ(g_resets, 1);
  // Two from the loop plus the object of first, ended by the second load; unloading second makes
  // it four.
  EXPECT_EQ(Count("destroyed"), 3);
  second.Unload();
  EXPECT_EQ(Count("destroyed"), 4);
  EXPECT_EQ(sim::heap::InUse(), heap_before);
}

}  // namespace
}  // namespace entry_test
