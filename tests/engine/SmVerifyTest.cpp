// Verify through the page state machine: the machine's bit-error counts against the
// page, sector and block allowances, the pages it compares, and the compare the machine
// runs after each program.
#include <algorithm>
#include <functional>

#include "SmPathFixture.h"

namespace engine_test {
namespace {

constexpr uint32_t kHostOpVerify = 11;
constexpr uint32_t kBlock = 3;

uint32_t Address(uint32_t block, uint32_t page) { return block << 12 | page; }

// One case: the scheme's allowances for kBlock, what is wrong with the chips, and what
// the host and the user hear.
struct BitCase {
  const char* what;
  int per_sector;       // the scheme's ErrorBitsAllowedPerSector
  int block_allowance;  // the scheme's TotallyErrorBitsAllowedInBlock (-1: none)
  std::function<void(class SmVerifyTest&)> damage;
  std::vector<std::pair<uint32_t, uint8_t>> reports;  // address, mask
  std::vector<std::string> lines;                     // event-log lines holding "Verify blk"
};

// One Initialize: the FPGA and the settings the interface reads once.
struct BitGroup {
  const char* name;
  uint32_t version, revision;
  uint32_t per_sector_setting, structure;
  std::vector<BitCase> cases;
};

class SmVerifyTest : public SmPathTest, public testing::WithParamInterface<BitGroup> {
 public:
  int per_sector_ = -1, block_allowance_ = -1;
};

void Flips(SmVerifyTest& t, uint32_t dut, uint32_t page, uint32_t word, uint32_t n) {
  t.FlipStored(dut, kBlock, page, word, n);
}

TEST_P(SmVerifyTest, BitErrorsAgainstTheAllowances) {
  const BitGroup& g = GetParam();
  SmDefaults(g.version, g.revision);
  Set("Error bits allowed in one page", 14);
  Set("Error bits allowed per sector", g.per_sector_setting);
  Set("Error bits sector structure", g.structure);
  GangPagesFromImage([](uint32_t, uint32_t) { return true; });
  Script().error_bits_sector = [this](int) { return per_sector_; };
  Script().error_bits_block = [this](int) { return block_allowance_; };
  Build();
  Start();
  image_ = MakeImage(kBlock + 1, 4);
  for (const BitCase& c : g.cases) {
    SCOPED_TRACE(c.what);
    PokeImage(kBlock + 1);
    per_sector_ = c.per_sector;
    block_allowance_ = c.block_allowance;
    c.damage(*this);
    const size_t before = Host().FailReports().size();
    const size_t lines = LogLines("Verify blk").size();
    EXPECT_EQ(Verify(Window(kBlock, 1), kHostOpVerify).result, ALG_OK);
    std::vector<std::pair<uint32_t, uint8_t>> got;
    for (size_t i = before; i < Host().FailReports().size(); ++i) {
      const sim::FailReportRecord& r = Host().FailReports()[i];
      EXPECT_EQ(r.op, AlgorithmTypes::VERIFY);
      got.emplace_back(r.address, r.mask);
    }
    EXPECT_EQ(got, c.reports);
    std::vector<std::string> posted = LogLines("Verify blk");
    posted.erase(posted.begin(), posted.begin() + static_cast<long>(lines));
    for (std::string& line : posted)
      if (!line.empty() && line.back() == '\n') line.pop_back();
    EXPECT_EQ(posted, c.lines);
  }
}

const BitGroup kGroups[] = {
    {"records_no_sector_allowance",
     0xF116, 4, 0, 0,
     {
         {"no allowance: one bit fails", 0, -1, [](SmVerifyTest& t) { Flips(t, 1, 0, 10, 1); }, {{Address(kBlock, 0), 0x2}},
          {"Verify blk 3 page 0 - fail Skt3 (1 bit-errors) - PageErrorBitsAllowed 14"}},
         {"4 allowed: 3 pass, 5 fail", 4, -1,
          [](SmVerifyTest& t) {
            Flips(t, 0, 2, 100, 3);
            Flips(t, 3, 2, 700, 5);
          },
          {{Address(kBlock, 2), 0x8}},
          {"Verify blk 3 page 2 - fail Skt1 (5 bit-errors) - PageErrorBitsAllowed 14"}},
         {"block allowance 10: the third page of 4 fails", 8, 10,
          [](SmVerifyTest& t) {
            for (uint32_t p : {1u, 4u, 6u}) Flips(t, 2, p, 50, 4);
          },
          {{Address(kBlock, 6), 0x4}},
          {"Verify blk 3 page 6 - fail Skt2 (4 bit-errors) - PageErrorBitsAllowed 14",
           "Verify blk 3 page 6 - fail Skt2 (4 bit-errors, only 2 bit-errors left allowed in this block)"}},
         {"a DUT that times out stays failing whatever its count", 8, -1,
          [](SmVerifyTest& t) {
            // One read of page 0 slower than the machine waits.
            sim::nand::Fault f;
            f.kind = sim::nand::FaultKind::kSlow;
            f.command = sim::nand::CommandKind::kRead;
            f.block = kBlock;
            f.factor = 500;
            f.times = 1;
            t.Inject(0, f);
            Flips(t, 0, 0, 10, 1);
          },
          {{Address(kBlock, 0), 0x11}},
          {}},
     }},
    {"sectors_of_528_bytes",
     0xF117, 0, 2, 0,
     {
         {"3 errors in sector 1 fail the sector, not the page", 8, -1,
          [](SmVerifyTest& t) { Flips(t, 0, 9, 300, 3); },
          {{Address(kBlock, 9), 0x1}},
          {"Verify blk 3 page 9 sector 1 - fail Skt4 (3 bit-errors)- ErrBitsAllowedPerSector 2"}},
         {"2 errors a sector pass", 8, -1,
          [](SmVerifyTest& t) {
            Flips(t, 1, 9, 10, 2);
            Flips(t, 1, 9, 300, 2);
          },
          {},
          {}},
     }},
    {"main_sectors_and_spare_units",
     0xF116, 4, 2, 1,
     {
         {"3 errors in spare unit 0 of a 16-bit page", 8, -1, [](SmVerifyTest& t) { Flips(t, 3, 12, 1026, 3); },
          {{Address(kBlock, 12), 0x8}},
          {"Verify blk 3 page 12 sector 0 - fail Skt1 (3 bit-errors)- ErrBitsAllowedPerSector 2"}},
     }},
    {"nibbles_without_records",
     0xF110, 6, 0, 0,
     {
         {"each DUT's count in its own four bits", 4, -1,
          [](SmVerifyTest& t) {
            Flips(t, 0, 7, 10, 2);
            Flips(t, 1, 7, 20, 5);
          },
          {{Address(kBlock, 7), 0x2}},
          {"Verify blk 3 page 7 - fail Skt3 (5 bit-errors) - PageErrorBitsAllowed 14"}},
     }},
};

INSTANTIATE_TEST_SUITE_P(Groups, SmVerifyTest, testing::ValuesIn(kGroups),
                         [](const testing::TestParamInfo<BitGroup>& info) { return std::string(info.param.name); });

// ---- the compare after each program, and Verify Level ----

class SmVerifyAfterProgramTest : public SmPathTest {};

TEST_F(SmVerifyAfterProgramTest, TheMachineComparesWhatItProgrammed) {
  Set("Verify After Programming", 1);
  Set("Verify Level", 25);
  UseTestScheme();
  image_ = MakeImage(5, 3);
  for (uint32_t d = 0; d < 4; ++d) own_[d] = ImagePage(MakeImage(1, 50 + d), 0, 1);
  // Block 2 page 0 comes per socket.
  Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo&) {
    const bool set = block == 2 && page == 0;
    mode = set ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG;
    for (uint32_t d = 0; d < 4; ++d)
      data[d] = set ? own_[d].data()
                    : image_.data() + size_t{block} * layout_.BlockBytes() + size_t{page} * layout_.PageBytes();
  };
  Build();
  Start();
  // A bit that reads wrong on DUT 2, a set-mode page that fails on DUT 3, and the last
  // page of block 4 reading wrong on DUT 1.
  Inject(2, Flip(1, 3, 40));
  sim::nand::Fault fail;
  fail.kind = sim::nand::FaultKind::kProgramFail;
  fail.block = 2;
  fail.page = 0;
  Inject(3, fail);
  Inject(1, Flip(4, 63, 0));

  EXPECT_EQ(Program(Window(0, 5)).result, ALG_OK);
  std::vector<std::string> expected = {
      "VERIFY mask 0x04 address 0x00001003",  // the page compared, when it was
      "PROGRAM mask 0x08 address 0x00002000",  // the processor's page, at once
      "VERIFY mask 0x08 address 0x00002000",   // and its own compare
      "VERIFY mask 0x02 address 0x0000403F",   // the last page, once
  };
  std::vector<std::string> got;
  for (const sim::FailReportRecord& r : Host().FailReports()) {
    char text[64];
    std::snprintf(text, sizeof text, "%s mask 0x%02X address 0x%08X", r.op == AlgorithmTypes::VERIFY ? "VERIFY" : "PROGRAM",
                  r.mask, r.address);
    got.push_back(text);
  }
  EXPECT_EQ(got, expected);

  // The verify after that program is the machine's own; it is skipped.
  const uint64_t compares = Sm().Compares();
  const size_t reports = Host().FailReports().size();
  EXPECT_EQ(Verify(Window(0, 5), sim::kHostOpVerifyAfterProgram).result, ALG_OK);
  EXPECT_EQ(Sm().Compares(), compares);
  EXPECT_EQ(TraceLines("Skip separate Verify"), std::vector<std::string>{"Verify After Programming - Skip separate Verify"});

  // Verify Level 25: the machine compares pages 0-15 of each block, the processor all.
  FlipStored(0, 3, 20, 0, 1);
  EXPECT_EQ(Verify(Window(3, 1), kHostOpVerify).result, ALG_OK);
  EXPECT_EQ(Sm().Compares(), compares + 16);
  EXPECT_EQ(Host().FailReports().size(), reports);
  ForceStdPath(true);
  EXPECT_EQ(Verify(Window(3, 1), kHostOpVerify).result, ALG_OK);
  ASSERT_EQ(Host().FailReports().size(), reports + 1);
  EXPECT_EQ(Host().FailReports().back().address, Address(3, 20));
  ForceStdPath(false);
}

// ---- a stop ----

class SmStopTest : public SmPathTest {};

TEST_F(SmStopTest, AStopInEachLoopGivesTheBusBack) {
  // Every operation stops at its third SysEvtChk: inside each loop.
  config_.host.sys_evt_stop = sim::SysEvtStop{3, sim::CountScope::kOperation};
  Build();
  Start(true);
  image_ = MakeImage(4, 8);
  struct Case {
    const char* what;
    std::function<int()> run;
  } cases[] = {
      {"Program", [&] { return Program(Window(0, 4)).result; }},
      {"Verify", [&] { return Verify(Window(0, 4), kHostOpVerify).result; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearChipLogs();
    EXPECT_EQ(c.run(), ALG_STOPPED);
    EXPECT_EQ(SmReg(sim::sm_reg::kDataMask), 0u);
    EXPECT_EQ(SocketsOff(), 0u);
    // The final reset follows the last data the chips took or gave.
    const auto& log = ChipOfDut(0).log();
    const auto lastData = std::find_if(log.rbegin(), log.rend(), [](const sim::nand::LogEntry& e) {
      return e.kind == sim::nand::CycleKind::kDataIn || e.kind == sim::nand::CycleKind::kDataOut;
    });
    const auto lastReset = std::find_if(log.rbegin(), log.rend(), [](const sim::nand::LogEntry& e) {
      return e.kind == sim::nand::CycleKind::kCommand && e.value == 0xFF;
    });
    EXPECT_TRUE(lastReset != log.rend() && lastReset < lastData);
  }
}

}  // namespace
}  // namespace engine_test
