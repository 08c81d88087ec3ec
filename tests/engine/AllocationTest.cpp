// What the engine takes from the host and the heap, refused at every site, and what it
// keeps switched off when an operation is aborted.
#include <optional>
#include <string>

#include "EngineFixture.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNandGuards.h"
#include "ose/Heap.h"

namespace engine_test {
namespace {

class AllocationTest : public EngineTest {};

// Each row refuses one request by its number in the job. Numbers 1 to 3 are taken in every set-up;
// the free-page bits and the pre-program flags can both be number 4 because each row switches on
// just its own option.
TEST_F(AllocationTest, EveryRefusedHostBlockOfInitializeIsReportedAndTheNextInitializeWorks) {
  struct Row {
    const char* name;
    uint32_t refused_call;  // the n-th MemAlloc of the job
    std::function<void(AllocationTest&)> set_up;
    const char* message;
  };
  const Row rows[] = {
      {"primary scan table", 1, nullptr, "No enough memory m_PrimaryBadBlockInfo_p"},
      {"secondary scan table", 2, nullptr, "No enough memory m_SecondaryBadBlockInfo_p"},
      {"all-ones page", 3, nullptr, "No Enough Memory!"},
      {"free-page bits", 4, [](AllocationTest& t) { t.Set("Skip Free Pages", 1); },
       "No enough space for m_pPageFreeStatus"},
      {"last free page per block", 5, [](AllocationTest& t) { t.Set("Skip Last Free Space", 1); },
       "No enough space for m_pBlockLastFreeSpaceBgnPage"},
      {"pre-program flags", 4,
       [](AllocationTest& t) {
         t.UseTestScheme();
         Script().pre_prog_count = 2;
       },
       "No Enough Memory!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    if (row.set_up) row.set_up(*this);
    config_.host.mem_fail_call = row.refused_call;
    Build();
    ExpectAbort(Run([&] { Engine().Initialize(); }), ERR_RUNTIME, "StdNand", row.message);
    // No new Build: the engine that aborted must itself initialise and power up. The refusal hits
    // one call number, so the later requests are granted.
    Initialize();
    PowerUp();
    Finish();
  }
}

TEST_F(AllocationTest, RefusalsAtPowerUpAreReported) {
  struct Row {
    const char* name;
    std::function<void(AllocationTest&)> set_up;
    std::function<void(AllocationTest&)> refuse;  // after Initialize
    const char* file;
  };
  const Row rows[] = {
      {"the scan copy (heap)",
       [](AllocationTest& t) {
         t.UseTestScheme();
         Script().blocks_to_mark = [](int*, uint32_t**, uint8_t*, int*) { return 0; };
       },
       [](AllocationTest&) { sim::heap::RefuseNth(1); }, "StdNand_AutoID"},
      {"the zero page of Fill00",
       [](AllocationTest& t) {
         t.Set("Fill00 to Initial BB", 1);
         t.SocketConfig(1).factory_marks = {MarkAt(2)};
         // Initialize takes the first three blocks (two scan tables and the all-ones page), so the
         // fourth request falls into PowerUp.
         t.config_.host.mem_fail_call = 4;
       },
       [](AllocationTest&) {}, "StdNand"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    row.set_up(*this);
    Build();
    Initialize();
    // The heap refusal is armed after Initialize so that it meets the first heap request of
    // PowerUp.
    row.refuse(*this);
    ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, row.file, "No Enough Memory!");
    // Disarmed before Finish, or a refusal that is still pending could hit a later row.
    sim::heap::RefuseNth(0);
    Finish();
  }
}

TEST_F(AllocationTest, ARefusedConstructionIsRaisedByEveryInitialize) {
  BuildProgrammer();
  // Armed between the programmer and the engine, which is why Build is not used. CreateEngine
  // itself raises nothing; the failure surfaces at Initialize, and the second pass shows that it
  // stays.
  sim::heap::RefuseNth(1);
  CreateEngine();
  for (int i = 0; i < 2; ++i)
    ExpectAbort(Run([&] { Engine().Initialize(); }), ERR_RUNTIME, "StdNand", "No Enough Memory!");
  Destroy();
  EXPECT_EQ(sim::heap::InUse(), 0u);
}

// An abort while the engine keeps sockets off, or one socket alone, leaves every socket
// on and nothing counted as switched off.
TEST_F(AllocationTest, AnAbortGivesTheEnginesSwitchedOffSocketsBack) {
  Build();
  Initialize();
  PowerUp();
  auto abort = [&] { Host().ExceptionThrow(ERR_RUNTIME, 1, "test", "abort"); };
  const std::function<void()> cases[] = {
      [&] {
        // 0x1 keeps DUT 0 alone. Sockets are numbered differently from DUTs, so socket 1 is among
        // those switched off.
        DutsSwitchedOffGuard sockets(Engine());
        EXPECT_TRUE(Engine().SetDutsState(0x1));
        EXPECT_EQ(Host().SocketState(1), sim::kSocketOff);
        abort();
      },
      [&] {
        DutAloneGuard alone(Engine(), 2);
        EXPECT_EQ(Host().SocketState(4), sim::kSocketOff);
        abort();
      },
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Run(c));
    for (uint32_t socket = 1; socket <= 4; ++socket) EXPECT_EQ(Host().SocketState(socket), sim::kSocketOn);
    // SocketState shows the host's side only. With an empty mask MisCompare answers true while the
    // engine counts a socket as off, so false proves that its own count is back to none.
    EXPECT_FALSE(Engine().MisCompare(AlgorithmTypes::READ, 0, 0, 0)) << "no socket counted as off";
  }
}

}  // namespace
}  // namespace engine_test
