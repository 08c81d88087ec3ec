// The framework classes: "not supported" defaults, support queries, registration,
// host answers, supplies, destruction by type and the change of view.
#include <cstddef>
#include <new>
#include <set>

#include "DeviceDef.h"
#include "ErrorCodes.h"
#include "FlashAlg64.h"
#include "RecordingHost.h"
#include "ShellFixture.h"

namespace {

using shell_test::ShellTest;
using AT = AlgorithmTypes;

// Counts what happens to the test algorithms' objects.
struct Counts {
  // The two counts together tell how an object ended: destroyed 1 with heap_frees 0 is a
  // destructor run in place, 1 and 1 is a real delete, and 0 and 0 means it was left alone.
  int destroyed = 0;
  int heap_frees = 0;
};
// Global because destructors and a static operator delete have no way to reach the running test.
// It has to be zeroed before each measurement.
Counts g_counts;

// The plainest algorithm, built on the base class alone. It opens up protected state so that tests
// can see what Initialize and ProgApiPtrSet stored.
class TestHB final : public HBAlgorithm {
 public:
  TestHB() : HBAlgorithm(&DeviceDef::_parms, &DeviceDef::_pins) {}
  ~TestHB() { ++g_counts.destroyed; }
  // Callers index this as eight values, so it depends on the host answers lying one after the
  // other from m_BaseAddr_0 on, in the order the initialisation test lists.
  const BusAddr* Answers() const { return &m_BaseAddr_0; }
  ProgAPI* HostPtr() const { return m_ProgAPI_p; }
};

// Heap storage that counts its releases; placement stays possible.
struct CountedHeap {
  static void* operator new(std::size_t n) { return ::operator new(n); }
  // A class that declares any operator new hides the global forms. Without this one, building a
  // test object inside the aligned buffer would not compile.
  static void* operator new(std::size_t, void* at) { return at; }
  // Reached by a delete expression but not by an explicit destructor call, which is how the tests
  // tell the two apart.
  static void operator delete(void* p) {
    ++g_counts.heap_frees;
    ::operator delete(p);
  }
};

// A FlashAlg without the 64-bit layer, so its unsupported operations end in FlashAlg's own
// defaults.
class TestFlash : public FlashAlg, public CountedHeap {
 public:
  explicit TestFlash(ALGO_TYPE_E type = ALGO_TYPE_FLASHALG)
      : FlashAlg(&DeviceDef::_parms, &DeviceDef::_pins, DeviceDef::_sects, type) {}
  ~TestFlash() override { ++g_counts.destroyed; }
};

// The full class stack, with both the host's view and the image paging view. Its type and its
// place of storage can be chosen per object.
class TestAlg64 : public FlashAlg64, public CountedHeap {
 public:
  explicit TestAlg64(ALGO_TYPE_E type, bool in_buffer = false)
      : FlashAlg64(&DeviceDef::_parms, &DeviceDef::_pins, DeviceDef::_sects, type) {
    // The flag is added to the type bits and does not replace them. It must be set only for an
    // object really built in the aligned buffer, because AlgorithmDestruct goes by it when
    // choosing between popping the buffer and deleting.
    if (in_buffer) m_AlgoType |= kTypeInAlignedBuf;
  }
  ~TestAlg64() override { ++g_counts.destroyed; }
  // One override, to show which object an image operation reaches.
  int Verify(ImagePageInfo& info) override {
    // A value the caller can recognise, showing that a call through another view arrived at this
    // override.
    info.first_sector = 77;
    return ALG_OK;
  }
  // A known pattern inside the object, read at the end of the destruction test to show that an
  // object left alone still holds its data.
  uint64_t tag = 0x1122334455667788u;
};

class FrameworkTest : public ShellTest {
 protected:
  // The base set-up has to be called by hand because this override replaces it. The counts are
  // zeroed after it.
  void SetUp() override {
    ShellTest::SetUp();
    g_counts = {};
  }
};

// Runs each default twice. With a host it must raise, naming the module and a line of its own;
// without one it must trace the same place and return its fallback value. The lines found in the
// first pass are the expectation of the second.
TEST_F(FrameworkTest, NotSupportedDefaultsReportFromTheirOwnModule) {
  struct Case {
    const char* op;
    const char* file;
    int value;  // answered when the report returns
    std::function<int(FlashAlg64&)> call;
  };
  ImagePageInfo info{};
  // The lambdas for PowerUp and PowerDown return 0 themselves, since those operations have no
  // result. The other values come from the defaults.
  const Case cases[] = {
      {"Program()", "FlashAlg", 2, [](FlashAlg64& a) { return a.Program(); }},
      {"Verify()", "FlashAlg", 2, [](FlashAlg64& a) { return a.Verify(); }},
      {"Read()", "FlashAlg", 2, [](FlashAlg64& a) { return a.Read(); }},
      {"Program(info)", "FlashAlg64", 2, [&](FlashAlg64& a) { return a.Program(info); }},
      {"Read(info)", "FlashAlg64", 2, [&](FlashAlg64& a) { return a.Read(info); }},
      {"VerifySecProt", "FlashAlg64", 2, [](FlashAlg64& a) { return a.VerifySecProt(); }},
      {"ReadSecProt", "FlashAlg64", 2, [](FlashAlg64& a) { return a.ReadSecProt(); }},
      {"PowerUp", "FlashAlg64", 0, [](FlashAlg64& a) { a.PowerUp(); return 0; }},
      {"PowerDown", "FlashAlg64", 0, [](FlashAlg64& a) { a.PowerDown(); return 0; }},
      {"IDCheck", "FlashAlg64", 0, [](FlashAlg64& a) { return a.IDCheck(); }},
      {"BlankCheck", "FlashAlg64", 2, [](FlashAlg64& a) { return a.BlankCheck(); }},
      {"Erase", "FlashAlg64", 2, [](FlashAlg64& a) { return a.Erase(); }},
      {"Protect", "FlashAlg64", 2, [](FlashAlg64& a) { return a.Protect(); }},
      {"Function1", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Function1(nullptr, 1); }},
      {"Function2", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Function2(nullptr, 1); }},
      {"Function3", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Function3(nullptr, 1); }},
      {"Op1", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Op1(nullptr, 1); }},
      {"Op2", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Op2(nullptr, 1); }},
      {"Op3", "FlashAlg64", 0, [](FlashAlg64& a) { return a.Op3(nullptr, 1); }},
      {"EraseBlock", "FlashAlg64", 0, [](FlashAlg64& a) { return a.EraseBlock(3); }},
      {"ProgramBlock", "FlashAlg64", 0, [](FlashAlg64& a) { return a.ProgramBlock(3); }},
      {"ProtectBlock", "FlashAlg64", 0, [](FlashAlg64& a) { return a.ProtectBlock(3); }},
  };
  // Never given a host, unlike alg, so in the second pass its reports can only be traced.
  TestAlg64 hostless(AT::ALGO_TYPE_STDNAND);
  TestAlg64 alg(AT::ALGO_TYPE_STDNAND);
  alg.ProgApiPtrSet(&Registered().Host());
  // Pairs of file and line already seen. A repeated pair would mean that two operations report
  // from one place and could not be told apart in a log.
  std::set<std::pair<std::string, uint16_t>> sites;
  // Kept in the order of the cases, so that index i of both belongs to the same operation.
  std::vector<uint16_t> lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::optional<HostAbort> abort = Raised([&] { c.call(alg); });
    // Stops the test at the first missing abort, so the second pass never runs with fewer lines
    // than cases.
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_NOT_SUPPORTED);
    EXPECT_FALSE(abort->has_message);
    EXPECT_EQ(abort->file, c.file);
    EXPECT_TRUE(sites.insert({abort->file, abort->line}).second) << "line " << abort->line << " shared";
    lines.push_back(abort->line);
  }
  // Without any host the report is only traced, and the default's value comes back.
  ModuleTestReset();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.op);
    sim::trace::Clear();
    EXPECT_EQ(c.call(hostless), c.value);
    EXPECT_EQ(TraceLines(), std::vector<std::string>{"Error at " + std::string(c.file) + " line " +
                                                     std::to_string(lines.at(i))});
  }
  // FlashAlg's own defaults, for the operations FlashAlg64 gives new ones.
  TestFlash flash;
  flash.ProgApiPtrSet(&Registered().Host());
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and the list could not be deduced.
  for (auto call : {+[](FlashAlg& a) { return a.Erase(); }, +[](FlashAlg& a) { return a.EraseBlock(0); },
                    +[](FlashAlg& a) { a.PowerUp(); return 0; }}) {
    const std::optional<HostAbort> abort = Raised([&] { call(flash); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_NOT_SUPPORTED);
    // FlashAlg64 reports these same operations from its own file, so the name shows which class's
    // default ran.
    EXPECT_EQ(abort->file, "FlashAlg");
  }
}

TEST_F(FrameworkTest, IsSupportedAnswersImageOperationsOnly) {
  TestAlg64 alg(AT::ALGO_TYPE_STDNAND);
  AlgImagePaging& view = alg;
  int marker = 0;
  for (auto [query, answer] : {std::pair{AT::SUPPORT_IMAGE_PAGING, true}, std::pair{AT::SUPPORT_STREAM_PATH, false},
                               std::pair{static_cast<AT::ALG_SUPPORT_QUERY_E>(1), false}}) {
    // Starts non-null so that the clearing can be seen. The pointer is cleared even for the query
    // answered with yes.
    void* out = &marker;
    EXPECT_EQ(view.IsSupported(query, &out), answer) << query;
    EXPECT_EQ(out, nullptr);
    // The out pointer may be null, and the answer must not depend on it.
    EXPECT_EQ(view.IsSupported(query, nullptr), answer) << query;
  }
}

// Handing a host to an algorithm always stores it there, but the services take it over only from
// an algorithm of the FlashProgAPI type. TestHB shows the first half and TestFlash both.
TEST_F(FrameworkTest, OnlyAFlashProgApiHostIsRegistered) {
  sim::SimProgrammer& p = Build();
  TestHB hb;
  hb.ProgApiPtrSet(&p.Host());
  EXPECT_EQ(hb.HostPtr(), &p.Host());
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
  EXPECT_FALSE(LM_Phapi::m_initialized);

  TestFlash flash;
  EXPECT_EQ(flash.APITypeGet(), PROG_API_TYPE_FLASHPROGAPI);
  flash.ProgApiPtrSet(&p.Host());
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &p.Host());
  EXPECT_TRUE(LM_Phapi::m_initialized);
}

TEST_F(FrameworkTest, InitializeFillsTheHostAnswersOnlyWithAHost) {
  TestHB hb;
  hb.Initialize();
  // Without a host the eight answers stay zero, and the trace holds no line about initialisation.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(hb.Answers()[i], 0u) << i;
  EXPECT_EQ(TraceLines(), std::vector<std::string>{"HBAlgorithm Constructed"});

  shell_test::RecordingHost host(Build().Host());
  hb.ProgApiPtrSet(&host);
  hb.Initialize();
  // Four calls fill eight answers: the base and gang addresses are each asked for once and stored
  // three times, followed by the two compare registers.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"BaseAddrGet", "GangSktBaseAddrGet", "CompareDataRegAddrGet",
                                                  "CompareMaskRegAddrGet"}));
  const BusAddr b = sim::addr::kFpgaBase, g = sim::addr::kGangPort;
  const std::vector<BusAddr> expected{b, g, b, g, b, g, sim::addr::kCompareData, sim::addr::kCompareMask};
  EXPECT_EQ(std::vector<BusAddr>(hb.Answers(), hb.Answers() + 8), expected);
  EXPECT_EQ(TraceLines().back(), "HBAlgorithm Initialized");
}

TEST_F(FrameworkTest, SuppliesFollowTheDeviceLevels) {
  TestHB hb;
  // Must be silently ignored. The call list below has exactly six entries, so a switch made here
  // would show up as extra ones.
  hb.PowerUp();  // before the host arrives: nothing to switch
  hb.ProgApiPtrSet(&Build().Host());
  hb.PowerUp();
  hb.PowerDown();
  // Power-down sets the three supplies to 0 in the same order 1, 2, 3 as power-up, not in reverse.
  EXPECT_EQ(Host().CallTexts(),
            (std::vector<std::string>{"PowerSupply1Set(185, 1)", "PowerSupply2Set(800, 1)", "PowerSupply3Set(170, 1)",
                                      "PowerSupply1Set(0, 1)", "PowerSupply2Set(0, 1)", "PowerSupply3Set(0, 1)"}));
}

TEST_F(FrameworkTest, AlgorithmDestructActsByType) {
  struct Case {
    const char* what;
    // A factory and not a ready object, so that the object is created after the counts are zeroed
    // and after the element below it is placed.
    std::function<HBAlgorithm*()> make;
    // What AlgorithmDestruct should add to each count, and how many buffer elements it should take
    // off.
    int destroyed, heap_frees, pops;
  };
  // In the first row the placement into the buffer and the flag passed as true belong together.
  // The other rows use the heap and leave the flag clear.
  const Case cases[] = {
      {"type 5 in the buffer",
       [] { return new (LM_Phapi::AlignedBufGet(sizeof(TestAlg64))) TestAlg64(AT::ALGO_TYPE_STDNAND, true); }, 1, 0,
       1},
      {"type 5 on the heap", [] { return new TestAlg64(AT::ALGO_TYPE_STDNAND); }, 1, 1, 0},
      {"type 6 on the heap", [] { return new TestAlg64(AT::ALGO_TYPE_6); }, 1, 1, 0},
      {"type 3", [] { return new TestFlash(AT::ALGO_TYPE_3); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_counts = {};
    sim::trace::Clear();
    void* keep = LM_Phapi::AlignedBufGet(8);  // an element below, which must stay
    HBAlgorithm* p = c.make();
    // Taken with the object in place. In the buffer case there are 2 elements before and 1 after,
    // a single pop; in the heap cases the count stays at 1.
    const uint32_t before = LM_Phapi::AlignedBufElements();
    HBAlgorithm::AlgorithmDestruct(p);
    EXPECT_EQ(g_counts.destroyed, c.destroyed);
    EXPECT_EQ(g_counts.heap_frees, c.heap_frees);
    EXPECT_EQ(before - LM_Phapi::AlignedBufElements(), static_cast<uint32_t>(c.pops));
    const bool traced = !TraceLines().empty() && TraceLines().back() == "HBAlg Destruct: manual delete from LM_Phapi buffer";
    EXPECT_EQ(traced, c.pops == 1);
    // Freed last, since it lies below the object. The count then has to be 0, which shows that
    // nothing leaked into the next case.
    LM_Phapi::AlignedBufFree(keep);
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  }

  // Types without a destruction of their own, and null, are left alone.
  TestHB hb;
  TestFlash flash;
  // These objects live on the stack, so deleting one by mistake would corrupt memory. Type 7
  // stands for a number AlgorithmDestruct has no case for.
  TestAlg64 seven(static_cast<AT::ALGO_TYPE_E>(7));
  g_counts = {};
  // The casts give all four entries one pointer type, which the list needs to be deduced, the null
  // pointer included.
  for (HBAlgorithm* p : {static_cast<HBAlgorithm*>(&hb), static_cast<HBAlgorithm*>(&flash),
                         static_cast<HBAlgorithm*>(&seven), static_cast<HBAlgorithm*>(nullptr)})
    HBAlgorithm::AlgorithmDestruct(p);
  // Checked while the objects are still in scope; their normal destruction at the end of the test
  // counts too, but later.
  EXPECT_EQ(g_counts.destroyed, 0);
  EXPECT_EQ(seven.tag, 0x1122334455667788u);
}

TEST_F(FrameworkTest, ImagePagingViewReachesTheSameObject) {
  TestAlg64 alg(AT::ALGO_TYPE_STDNAND);
  HBAlgorithm* host_view = &alg;
  EXPECT_EQ(host_view->AlgoTypeGet(), AT::ALGO_TYPE_STDNAND);
  AlgImagePaging* view = ImagePagingView(host_view);
  // AlgImagePaging comes first: the two views lie apart by its part, one table pointer.
  EXPECT_EQ(reinterpret_cast<const char*>(host_view) - reinterpret_cast<const char*>(view),
            static_cast<std::ptrdiff_t>(sizeof(void*)));
  // ImagePagingView must land where the compiler's own conversion does. Using the host's pointer
  // unadjusted would read the wrong table.
  EXPECT_EQ(view, static_cast<AlgImagePaging*>(&alg));
  ImagePageInfo info{};
  EXPECT_EQ(view->Verify(info), ALG_OK);
  EXPECT_EQ(info.first_sector, 77u);
  EXPECT_EQ(static_cast<FlashAlg&>(alg).GetNumSectors(), 1024u);
  EXPECT_EQ(static_cast<FlashAlg&>(alg).GetDevSectors(), DeviceDef::_sects);
  EXPECT_EQ(host_view->GetDevPins(), &DeviceDef::_pins);
}

}  // namespace
