// Power-up: supplies, pins, the wait and the first reset in order, then the scheme told
// the bad blocks in its fixed order, and the power-up's refusals.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

class PowerUpTest : public EngineTest {
 protected:
  // The host calls of the next power-up.
  std::vector<sim::HostCall> PowerUpCalls() {
    const size_t from = Host().Calls().size();
    PowerUp();
    return {Host().Calls().begin() + static_cast<std::ptrdiff_t>(from), Host().Calls().end()};
  }
};

// Consecutive repeats collapsed, so that a per-block question reads as one step.
std::vector<std::string> Steps(const std::vector<std::string>& ops) {
  std::vector<std::string> steps;
  for (const std::string& op : ops)
    if (steps.empty() || steps.back() != op) steps.push_back(op);
  return steps;
}

TEST_F(PowerUpTest, SuppliesPinsTheWaitAndTheFirstResetComeInOrder) {
  struct Row {
    const char* name;
    uint32_t chip_flags;
    std::vector<std::string> supplies;
  };
  const Row rows[] = {
      {"supply 1 first", 0, {"PowerSupply1Set(185, 0)", "PowerSupply3Set(170, 0)", "PowerSupply2Set(800, 1)"}},
      {"supply 3 first", 0x80000000u,
       {"PowerSupply3Set(170, 0)", "PowerSupply1Set(185, 0)", "PowerSupply2Set(800, 1)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    device_.parms.chip_flags = row.chip_flags;
    Build();
    Initialize();
    ChipOfDut(0).SetLogLimit(1u << 16);
    const std::vector<sim::HostCall> calls = PowerUpCalls();
    std::vector<std::string> texts;
    for (const sim::HostCall& c : calls) texts.push_back(c.Text());
    std::vector<std::string> expected = {
        "PinSetupBegin(16)",         "PinConfigure(188, 1, 0)", "PinConfigure(189, 1, 0)",
        "PinConfigure(8, 1, 1)",     "PinConfigure(10, 4, 1)",  "PinConfigure(187, 4, 1)",
        "PinLevelSet(12, 0, 0, 0)",  "PinLevelSet(179, 0, 0, 0)", "PinLevelSet(8, 1, 0, 0)"};
    expected.insert(expected.end(), row.supplies.begin(), row.supplies.end());
    for (const char* t : {"PinLevelSet(12, 1, 0, 0)", "PinLevelSet(179, 0, 0, 0)", "PinLevelSet(8, 1, 0, 0)",
                          "DevicePoweredSet(1)", "PinLevelSet(8, 1, 0, 0)", "PinLevelSet(8, 0, 0, 0)"})
      expected.push_back(t);
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // The kernel's 10 ms wait lies between telling the host and the reset.
    const size_t powered = expected.size() - 3;
    EXPECT_GE(calls[powered + 1].at - calls[powered].at, 10'000'000u);
    // The chips' first command after power-on is a RESET.
    for (const sim::nand::LogEntry& e : ChipOfDut(0).log()) {
      if (e.kind != sim::nand::CycleKind::kCommand) continue;
      EXPECT_EQ(e.value, 0xFF);
      break;
    }
    Finish();
  }
}

TEST_F(PowerUpTest, TheSchemeHearsTheBadBlocksInItsOrder) {
  UseTestScheme();
  SocketConfig(0).factory_marks = {MarkAt(3)};
  SocketConfig(1).factory_marks = {MarkAt(1, 1)};
  SocketConfig(2).factory_marks = {MarkAt(3), MarkAt(9)};
  Build();
  Initialize();
  ClearSchemeLog();
  PowerUp();
  EXPECT_EQ(Steps(SchemeOps()),
            (std::vector<std::string>{"BB_InitialHandleBBMark", "HasSpecialBBmark", "GetBlocksToMarkBad",
                                      "NewDevicesNotify", "ReportBadBlock", "ReportBackBadBlock", "PostBadBlockInfo",
                                      "BadBlocksReadNotify", "GetNumBlocksPreProg"}));
  std::vector<std::vector<int64_t>> reported;
  for (const SchemeCall& c : SchemeLog())
    if (c.op == "ReportBadBlock") reported.push_back(c.args);
  EXPECT_EQ(reported, (std::vector<std::vector<int64_t>>{{0x2, 1}, {0x5, 3}, {0x4, 9}}));
  std::vector<uint8_t> table(kBlocks, 0);
  table[1] = 0x2, table[3] = 0x5, table[9] = 0x4;
  EXPECT_EQ(ReportedBackTable(), table);
  EXPECT_FALSE(Run([&] { Engine().PowerDown(); }));
  // The schemes' own services are never the engine's to call.
  EXPECT_TRUE(SchemeOps({"BlockNumTranslate_Skip", "BBMgr_SwapEndian", "BBTable_Flexmemcpy", "GetPIValue"}).empty());
}

// A scheme that lists DUT 1's block 7 as to be marked: it is reported bad with the
// factory blocks, and its scan copy lives until power-down.
void ListBlock7(TestSchemeScript& script) {
  static uint32_t block7[] = {7};
  script.blocks_to_mark = [](int count[4], uint32_t* blocks[4], uint8_t*, int* pages) {
    count[1] = 1;
    blocks[1] = block7;
    *pages = 1;
    return 0;
  };
  script.cleanup_blocks_to_mark = [](int count[4], uint32_t* blocks[4]) {
    count[1] = 0;
    blocks[1] = nullptr;
  };
}

TEST_F(PowerUpTest, BlocksTheSchemeListsAreReportedAndASecondPowerUpWithoutPowerDownIsALeak) {
  UseTestScheme();
  ListBlock7(Script());
  SocketConfig(2).factory_marks = {MarkAt(4)};
  Build();
  Initialize();
  PowerUp();
  std::vector<std::vector<int64_t>> reported;
  for (const SchemeCall& c : SchemeLog())
    if (c.op == "ReportBadBlock") reported.push_back(c.args);
  EXPECT_EQ(reported, (std::vector<std::vector<int64_t>>{{0x4, 4}, {0x2, 7}}));

  ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, "StdNand_AutoID", "Memory Leak Detected");
  EXPECT_FALSE(Run([&] { Engine().PowerDown(); }));
  PowerUp();
}

TEST_F(PowerUpTest, TheSchemesRefusalsEndThePowerUp) {
  struct Row {
    const char* name;
    std::function<void(TestSchemeScript&)> script;
    const char* message;
  };
  const Row rows[] = {
      {"a bad block refused", [](TestSchemeScript& s) { s.report_bad_block = [](uint16_t, uint32_t) { return 1; }; },
       "Unknown error calling ReportBadBlock"},
      {"the bad blocks refused", [](TestSchemeScript& s) { s.bad_blocks_read = [] { return true; }; },
       "unexpected number or position of bad blocks see eventlog"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    row.script(Script());
    SocketConfig(3).factory_marks = {MarkAt(5)};
    Build();
    Initialize();
    ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, "StdNand_AutoID", row.message);
    // A refused bad block ends the reports at once.
    EXPECT_EQ(SchemeOps({"ReportBadBlock"}).size(), 1u);
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
