// The host's Initialize: its refusals and what it takes from the settings and the device.
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "StdNand.h"
#include "board/Board.h"

namespace engine_test {
namespace {

// Drives the engine's Initialize on a simulated programmer and compares what comes out: the abort
// record that Run returns, trace and event log lines, the scheme's call log and the number of
// elements in the aligned buffer. Most tests walk a table of rows, where a row starts from
// Defaults, changes config_, device_, the settings or the scheme's script, then calls Build,
// Initialize and Finish in that order. Changes that must reach an engine already built go through
// Host(), the programmer's registers or the records themselves. Two tests create the engine by
// hand because Build does not fit their case.
class InitializeTest : public EngineTest {};

// One way to be refused. The abort of the first Initialize must match code, file and message
// together, so a refusal for another reason does not pass. The mend acts on the same engine
// object, which then has to initialize normally.
struct Refusal {
  const char* name;
  std::function<void(InitializeTest&)> set_up;  // before Build
  uint32_t code;
  const char* file;
  const char* message;
  std::function<void(InitializeTest&)> mend;  // between the two Initialize calls; none: the
                                              // device records themselves are refused
};

TEST_F(InitializeTest, RefusedSettingsAndInterfacesLeakNothingAndAGoodInitializeFollows) {
  // Captures by value, since the returned function is kept in the rows and runs long after this
  // lambda has returned. It writes to the running host because the engine is already built when a
  // mend is applied.
  auto setting = [](const char* name, std::optional<uint32_t> v) {
    return [=](InitializeTest& t) { t.Host().SettingSet(name, v); };
  };
  auto fpga = [](uint32_t version, uint32_t revision) {
    return [=](InitializeTest& t) {
      t.config_.fpga.version = version;
      t.config_.fpga.revision = revision;
    };
  };
  // Serves both FPGA rows. The programmer exists by now, so the mend writes its register 12
  // instead of changing config_ as the set_up did.
  auto standardFpga = [](InitializeTest& t) { t.programmer_->Registers().SetReg(12, 0x0008); };
  // Where a limit is numeric, the mend takes the nearest accepted value, so both sides are pinned:
  // 15 error bits are refused and 14 pass, offset 32 is refused and 31 passes. Keep such pairs
  // adjacent when a limit moves.
  const Refusal rows[] = {
      {"Verify Level 75", [](InitializeTest& t) { t.Set("Verify Level", 75); }, ERR_RUNTIME, "StdNand",
       "Unexpected setting for Verify Level", setting("Verify Level", 25)},
      {"Verify After Programming 2", [](InitializeTest& t) { t.Set("Verify After Programming", 2); }, ERR_RUNTIME,
       "StdNand", "Unexpected setting for Verify After Programming", setting("Verify After Programming", 1)},
      {"15 error bits on a standard FPGA", [](InitializeTest& t) { t.Set("Error bits allowed in one page", 15); },
       ERR_RUNTIME, "StdNand", "Error bits allowed per page exceeds maximum of 14",
       setting("Error bits allowed in one page", 14)},
      {"Fill00 outside a program job",
       [](InitializeTest& t) {
         // The refusal needs the setting and job type 2 together. The mend clears only the
         // setting, so the retry also shows that job type 2 alone is accepted.
         t.Set("Fill00 to Initial BB", 1);
         t.config_.host.job_type = 2;
       },
       ERR_RUNTIME, "StdNand", "\"Fill00 to Initial BB\" can only be used in Program Job",
       setting("Fill00 to Initial BB", 0)},
      {"no scheme id", [](InitializeTest& t) { t.config_.host.values.erase("Bad block handling type"); },
       ERR_RUNTIME, "BBSchemeRegistry", "Missing parameter: Bad block handling type",
       setting("Bad block handling type", 1)},
      {"an unknown scheme id", [](InitializeTest& t) { t.Set("Bad block handling type", 0x1F5); }, ERR_RUNTIME,
       "BBSchemeRegistry", "Unsupported Bad block handling type ID=0x1F5", setting("Bad block handling type", 0)},
      {"FPGA 0x0007", fpga(0x0007, 0), ERR_RUNTIME, "NANDHardwareAPI", "wrong FPGA version", standardFpga},
      {"0xF110 revision 2", fpga(0xF110, 2), ERR_ASSERT, "NANDHardwareAPI", "obsolete FPGA revision 0x2",
       standardFpga},
      {"an unknown mark style",
       [](InitializeTest& t) {
         // The style matters only while detection is on: the mend switches detection to 0 and
         // leaves the script answering 3, and Initialize must then pass.
         t.UseTestScheme();
         t.Set("bad block detection", 1);
         Script().query_style = 3;
       },
       ERR_RUNTIME, "StdNand", "Error: Unknown BB MARK STYLE", setting("bad block detection", 0)},
      {"the scheme's mark offset outside the spare area",
       [](InitializeTest& t) {
         t.UseTestScheme();
         // The 32 spare words are numbered 0 to 31, so 32 is the first offset outside. The retry
         // has to ask the scheme again to see the mended 31.
         Script().mark_offset = 32;
       },
       ERR_CONFIG, "StdNand", "Bad block mark offset 32 of the scheme is not within the 32 spare words",
       [](InitializeTest&) { Script().mark_offset = 31; }},
      {"two dies without a die table", [](InitializeTest& t) { t.device_.parms.chip_flags = 0x100; }, ERR_RUNTIME,
       "StdNand", "Error: No die info while die numbers > 1",
       [](InitializeTest& t) { t.device_.parms.chip_flags = 0; }},
      {"address style 8", [](InitializeTest& t) { t.device_.params.ale_style = 8; }, ERR_CONFIG, "StdNand",
       "m_AleStyle invalid", nullptr},
      {"adapter 54 without SE on A9", [](InitializeTest& t) { t.device_.parms.adapter_no = 54; }, ERR_CONFIG,
       "StdNand", "m_pinSE must be A9 on adapter K615", nullptr},
      {"an OE pin the FPGA cannot route", [](InitializeTest& t) { t.device_.params.pin_oe = PIN_NAME_E{99}; },
       ERR_NOT_SUPPORTED, "NANDHardwareAPI", "unsupported setting for OE pin", nullptr},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.name);
    // The set_up functions change only what their row needs, so without this a row would inherit
    // the refusal of the one before.
    Defaults();
    row.set_up(*this);
    Build();
    ExpectAbort(Run([&] { Engine().Initialize(); }), row.code, row.file, row.message);
    if (row.mend) {
      row.mend(*this);
      Initialize();
      // An interface or scheme left behind by the refused attempt would make the count higher than
      // 3, because the retry creates its own.
      EXPECT_EQ(LM_Phapi::AlignedBufElements(), 3u) << "object, interface and scheme";
    }
    Finish();
  }
}

TEST_F(InitializeTest, ASecondInitializeBuildsNoSecondSchemeOrInterface) {
  UseTestScheme();
  Build();
  Initialize();
  Initialize();
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 3u);
  // The log is not cleared between the two calls, so one occurrence of each name covers both. The
  // argument only filters; the order of the result is the order in which the scheme was called.
  EXPECT_EQ(SchemeOps({"ctor", "Initialize", "GetBadBlockMarkOffset", "NewImageDataNotify"}),
            (std::vector<std::string>{"ctor", "GetBadBlockMarkOffset", "Initialize", "NewImageDataNotify"}));
}

TEST_F(InitializeTest, FirstAndEveryInitializeAskTheSchemeInOrder) {
  UseTestScheme();
  Set("bad block detection", 2);
  Build();
  Initialize();
  const std::vector<std::string> first = SchemeOps();
  // Separates the two calls, so that the second list holds nothing from the building of the
  // scheme.
  ClearSchemeLog();
  Initialize();
  const std::vector<std::string> every = SchemeOps();
  // The selection walk asks the on-chip ECC state of each selected block until one has
  // it; with none, of all 16.
  std::vector<std::string> expected_every = {"BB_QueryStyle", "BBMDisturbBlankCheck", "GetNumBlocksPreProg",
                                             "NumBlocksProgGet"};
  for (uint32_t b = 0; b < kBlocks; ++b) expected_every.push_back("QueryExpOnChipECCState");
  std::vector<std::string> expected_first = {"ctor", "GetBadBlockMarkOffset", "Initialize", "NewImageDataNotify"};
  // The first call is the four building steps followed by the same queries as later calls: 4 + 4 +
  // 16 = 24 entries against 20.
  expected_first.insert(expected_first.end(), expected_every.begin(), expected_every.end());
  EXPECT_EQ(first, expected_first);
  EXPECT_EQ(every, expected_every);
}

TEST_F(InitializeTest, MarkBudgetExtraIdsAndBusyPollDelay) {
  struct Row {
    const char* name;
    std::function<void(InitializeTest&)> set_up;
    std::vector<std::string> trace;  // lines expected in the trace
    std::vector<std::string> log;    // lines expected in the event log
  };
  // The budget must be below the 16 device blocks: 16 is ignored and the 4 stays, 15 is taken. The
  // busy-poll delay follows (2^n - 1) * 50 with n in bits 8 to 11 of timing_flags: 0x000 gives 0,
  // 0x100 gives 50 and 0xF00 gives 32767 * 50 = 1638350.
  const Row rows[] = {
      {"BB: max allowed = device blocks is ignored", [](InitializeTest& t) { t.Set("BB: max allowed", kBlocks); },
       {"m_BlkBadMax = #4, m_BadBlkmarkOffset = #0, m_BBMarkCompMask = 0x0"}, {}},
      {"one less is taken", [](InitializeTest& t) { t.Set("BB: max allowed", kBlocks - 1); },
       {"m_BlkBadMax = #15, m_BadBlkmarkOffset = #0, m_BBMarkCompMask = 0x0"}, {}},
      {"11 extra ids are ignored", [](InitializeTest& t) { t.Set("extra ID: check extra IDs", 11); }, {},
       {"check #0 extra IDs: "}},
      {"two extra ids, the second missing",
       [](InitializeTest& t) {
         t.Set("extra ID: check extra IDs", 2);
         // The setting names count from 1, so this is the first id in the log line; the absent
         // second one appears there as 0xFFFF.
         t.Set("extra ID: 1th ID value", 0x80);
       },
       {}, {"check #2 extra IDs: _0x80_0xFFFF"}},
      {"busy-poll exponent 0", [](InitializeTest& t) { t.device_.parms.timing_flags = 0x000; },
       {"m_uSdelayBusyPoll = #0(uS)"}, {}},
      {"busy-poll exponent 1", [](InitializeTest& t) { t.device_.parms.timing_flags = 0x100; },
       {"m_uSdelayBusyPoll = #50(uS)"}, {}},
      {"busy-poll exponent 15", [](InitializeTest& t) { t.device_.parms.timing_flags = 0xF00; },
       {"m_uSdelayBusyPoll = #1638350(uS)"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    row.set_up(*this);
    Build();
    Initialize();
    for (const std::string& line : row.trace) EXPECT_EQ(TraceLines(line).size(), 1u) << line;
    // Only the first matching line of the event log is compared, whereas a trace line must occur
    // exactly once.
    for (const std::string& line : row.log) EXPECT_EQ(LogLines("check #").front(), line);
    Finish();
  }
}

TEST_F(InitializeTest, TheSchemeGetsTheMarkBudgetItWasBuiltWith) {
  UseTestScheme();
  Set("BB: max allowed", kBlocks - 1);
  Build();
  Initialize();
  // Fatal on purpose: the lines below dereference the live scheme.
  ASSERT_NE(TestScheme::Live(), nullptr);
  EXPECT_EQ(TestScheme::Live()->m_blk_bad_max, kBlocks - 1);
  EXPECT_EQ(TestScheme::Live()->m_dev_blocks, kBlocks);
  EXPECT_EQ(TestScheme::Live()->m_bus_width, 16u);
}

TEST_F(InitializeTest, TheOlderRecordNeedsALegacyAdapter) {
  BuildProgrammer();
  StdNandParams older;
  // Copies only the leading part of the current record, which therefore must begin with the older
  // record's layout and be at least as long.
  std::memcpy(&older, &device_.params, sizeof older);
  StdNand* engine = StdNand::CreateObj(&device_.parms, &device_.pins, device_.sects, &older, false);
  ASSERT_NE(engine, nullptr);
  engine->ProgApiPtrSet(&Host());
  // Run twice to show that the first refusal leaves no state that would let a later Initialize
  // through.
  for (int i = 0; i < 2; ++i)
    ExpectAbort(Run([&] { engine->Initialize(); }), ERR_CONFIG, "StdNand",
                "Obsolete ctor used; please use Parameterset with Pins");
  // This engine is held in a local pointer, not in engine_, so the test has to destroy it itself
  // before it can expect an empty buffer.
  HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(engine));
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
}

TEST_F(InitializeTest, AnUnknownBoardIsRaisedAndTheObjectStillGoes) {
  config_.board.type = sim::BoardType::kUnknown;
  BuildProgrammer();
  engine_ = StdNand_AutoID::CreateObj(&device_.parms, &device_.pins, device_.sects, &device_.params, &device_.ids,
                                      false);
  ASSERT_NE(engine_, nullptr);
  // Attaching the host already raises here, so the engine is created by hand and this call runs on
  // its own under Run.
  ExpectAbort(Run([&] { engine_->ProgApiPtrSet(&Host()); }), ERR_BOARD_TYPE, "LM_Phapi",
              "unable to determine Controller Board type");
  ExpectAbort(Run([&] { Engine().Initialize(); }), ERR_BOARD_TYPE, "LM_Phapi",
              "unable to determine Controller Board type");
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 2u) << "object and interface";
  // The interface's restore raises on the way out; the destruction goes on.
  Destroy();
  EXPECT_EQ(TraceLines("hardware defaults not restored").size(), 1u);
}

// 16-bit chips with fewer than 1024 main words are tested against the engine's own
// table, which the two mark settings rebuild.
TEST_F(InitializeTest, MarkSettingsRebuildTheDefaultMarkTable) {
  struct Row {
    const char* name;
    std::optional<uint32_t> position, mask;
    std::vector<std::pair<uint32_t, uint16_t>> codes;  // the entries that are not 0
  };
  // Codes in these rows: 2 tests the whole word, 4 goes with mask 0xFF00 and 6 with 0x00FF; a
  // different mask leaves 2. A rebuild moves the end code 15 from entry 6 to the last entry, 32,
  // so position 31 is the highest that still leaves room for it.
  const Row rows[] = {
      {"untouched", std::nullopt, std::nullopt, {{0, 2}, {6, 15}}},
      {"position 31", 31, std::nullopt, {{31, 2}, {32, 15}}},
      {"mask of the low byte", std::nullopt, 0xFF00, {{0, 4}, {32, 15}}},
      {"position 5, mask of the high byte", 5, 0x00FF, {{5, 6}, {32, 15}}},
      {"another mask keeps the code", std::nullopt, 0x0F0F, {{0, 2}, {32, 15}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    device_.params.main_words = 512;
    device_.params.spare_words = 64;
    if (row.position) Set("BB: mark position", *row.position);
    if (row.mask) Set("BB: mark mask", *row.mask);
    Build();
    Initialize();
    std::vector<std::pair<uint32_t, uint16_t>> codes;
    // Keeps index and code of the nonzero entries only, so a stale code left anywhere in the table
    // fails the comparison.
    for (uint32_t i = 0; i < kDefaultBBmarkEntries; ++i)
      if (default_BBmark_16bitsmallpage[i]) codes.emplace_back(i, default_BBmark_16bitsmallpage[i]);
    EXPECT_EQ(codes, row.codes);
    Finish();
  }
}

// The table has 33 entries, the last the end code: a position from 32 on would write
// over it or past the table.
TEST_F(InitializeTest, AMarkPositionBeyondTheDefaultTableIsRefused) {
  device_.params.main_words = 512;
  device_.params.spare_words = 64;
  Set("BB: mark position", 32);
  Build();
  ExpectAbort(Run([&] { Engine().Initialize(); }), ERR_CONFIG, "StdNand",
              "BB: mark position 32 beyond the default bad block mark table");
  // Entry 32 still 0 and entry 6 still 15 mean that the refusal came before any write to the
  // table.
  EXPECT_EQ(default_BBmark_16bitsmallpage[kDefaultBBmarkEntries - 1], 0) << "table untouched";
  EXPECT_EQ(default_BBmark_16bitsmallpage[6], 15);
  Host().SettingSet("BB: mark position", 31);
  Initialize();
}

// Initialize is stopped at two depths, before there is an interface and before there is a scheme.
// PowerDown must cope with either being absent and still switch the supplies off without raising.
TEST_F(InitializeTest, PowerDownAfterARefusedInitializeOnlyTakesThePowerAway) {
  struct Row {
    const char* name;
    std::function<void(InitializeTest&)> set_up;
  };
  const Row rows[] = {
      {"no interface", [](InitializeTest& t) { t.config_.fpga.version = 0x0007; }},
      {"no scheme", [](InitializeTest& t) { t.config_.host.values.erase("Bad block handling type"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    row.set_up(*this);
    Build();
    ASSERT_TRUE(Run([&] { Engine().Initialize(); }).has_value());
    // Remembers how many host calls came before PowerDown, so that the exact list below holds only
    // its own.
    const size_t from = Host().Calls().size();
    EXPECT_FALSE(Run([&] { Engine().PowerDown(); }).has_value());
    std::vector<std::string> after;
    for (size_t i = from; i < Host().Calls().size(); ++i) after.push_back(Host().Calls()[i].name);
    EXPECT_EQ(after, (std::vector<std::string>{"DevicePoweredSet", "PowerSupply1Set", "PowerSupply2Set",
                                               "PowerSupply3Set"}));
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
