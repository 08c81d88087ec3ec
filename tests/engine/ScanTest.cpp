// The factory scan at power-up, the mark pages, Fill00 and the rescan at power-down.
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace engine_test {
namespace {

class ScanTest : public EngineTest {
 protected:
  std::vector<std::vector<int64_t>> ReportedBadBlocks() {
    std::vector<std::vector<int64_t>> out;
    for (const SchemeCall& c : SchemeLog())
      if (c.op == "ReportBadBlock") out.push_back(c.args);
    return out;
  }
};

// Two-cycle READ (0x00, address, 0x30) at the spare's column, and the one-cycle spare
// READ (0x50) of chips without the confirm.
TEST_F(ScanTest, EverySocketsMarksMakeOneByteABlock) {
  for (bool twoCycle : {true, false}) {
    SCOPED_TRACE(twoCycle ? "two-cycle READ" : "spare READ");
    Defaults();
    UseTestScheme();
    // The engine's flag and the simulated chip's geometry must change together, or the engine
    // would send a READ sequence the chip is not set up for.
    for (TDeviceIdTable& set : device_.sets) set.cmd_flags = twoCycle ? 0x1 : 0x0;
    for (auto& socket : config_.sockets) socket->geometry.two_cycle_read = twoCycle;
    SocketConfig(0).factory_marks = {MarkAt(3)};
    SocketConfig(1).factory_marks = {MarkAt(10, 1, 0xF0F0)};
    // Block 3 is also marked on DUT0, so its table byte merges both sockets: 0x1 | 0x4 = 0x05. The
    // values 0x1200 and 0x00FF show that a mark with only some bits cleared counts as bad too.
    SocketConfig(2).factory_marks = {MarkAt(3, 0, 0x1200), MarkAt(5), MarkAt(6, 0, 0x00FF)};
    Build();
    Initialize();
    PowerUp();
    EXPECT_EQ(ReportedBackTable()[3], 0x05);
    EXPECT_EQ(ReportedBackTable()[10], 0x02);
    // There is one report per block in ascending block order, with the DUTs merged into the mask:
    // block 3 comes once as 0x5, and DUT1's block 10 comes last.
    EXPECT_EQ(ReportedBadBlocks(), (std::vector<std::vector<int64_t>>{{0x5, 3}, {0x4, 5}, {0x4, 6}, {0x2, 10}}));
    // A mark that reads back 0 leaves no trace line.
    EXPECT_EQ(TraceLines("StdNand::BadBlockMemUpdate(): read "),
              (std::vector<std::string>{"StdNand::BadBlockMemUpdate(): read 0x1200 on blk 3, page 0 on DUT3",
                                        "StdNand::BadBlockMemUpdate(): read 0xFF on blk 6, page 0 on DUT3",
                                        "StdNand::BadBlockMemUpdate(): read 0xF0F0 on blk 10, page 1 on DUT2"}));
    EXPECT_TRUE(Reports().empty());
    Finish();
  }
}

// With chip_flags bit 7 only a mark of 0x00 is bad; an erased mark and any other value
// are good (the scan's own compare, whatever a datasheet table says).
TEST_F(ScanTest, ChipFlagBit7MakesOnlyAZeroMarkBad) {
  for (uint32_t flags : {0u, 0x80u}) {
    SCOPED_TRACE(testing::Message() << "chip_flags 0x" << std::hex << flags);
    Defaults();
    UseTestScheme();
    for (TDeviceIdTable& set : device_.sets) set.chip_flags = flags;
    SocketConfig(0).factory_marks = {MarkAt(2, 0, 0x0000), MarkAt(3, 0, 0x1234)};
    Build();
    Initialize();
    PowerUp();
    // The whole table is compared, so a stray bit on any other block fails as well. Block 2 with
    // mark 0x0000 is bad under both settings; block 3 with 0x1234 is bad only while bit 7 is
    // clear.
    std::vector<uint8_t> table(kBlocks, 0);
    table[2] = 0x1;
    if (!flags) table[3] = 0x1;
    EXPECT_EQ(ReportedBackTable(), table);
    Finish();
  }
}

TEST_F(ScanTest, MarkPagesFollowTheFirstDevicesChipFlags) {
  struct Row {
    uint32_t chip_flags;
    int count;
    std::vector<int> pages;  // indexes 0 to 3
  };
  // With flags 0 the index itself is the page, even past the count of 2. With 0x50 the marks sit
  // on the first and last page, and 0x2050 adds page 1 between them; there an index at or past the
  // count gives -1.
  const Row rows[] = {
      {0x0, 2, {0, 1, 2, 3}},
      {0x50, 2, {0, kPages - 1, -1, -1}},
      {0x2050, 3, {0, 1, kPages - 1, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "chip_flags 0x" << std::hex << row.chip_flags);
    Defaults();
    // Set in parms, not in the entries of sets that the bit 7 test changes. No power-up is needed,
    // as the mark pages can be asked for right after Initialize.
    device_.parms.chip_flags = row.chip_flags;
    Build();
    Initialize();
    EXPECT_EQ(Engine().GetBBMarkPages(0), row.count);
    std::vector<int> pages;
    for (int j = 0; j < 4; ++j) pages.push_back(Engine().GetRealBBMarkPage(5, j));
    EXPECT_EQ(pages, row.pages);
    Finish();
  }
}

// The factory mark is on page 0 only, yet both mark pages, 0 and 1, must be zeroed over all 1056
// words. Page 2 and the next block bound the fill.
TEST_F(ScanTest, Fill00ZeroesTheMarkPagesOfTheBadDutsOnly) {
  Set("Fill00 to Initial BB", 1);
  SocketConfig(0).factory_marks = {MarkAt(3)};
  Build();
  Initialize();
  PowerUp();
  const std::vector<uint16_t> zeros(1056, 0x0000), erased(1056, 0xFFFF);
  EXPECT_EQ(ChipOfDut(0).PeekPage(3, 0), zeros);
  EXPECT_EQ(ChipOfDut(0).PeekPage(3, 1), zeros);
  EXPECT_EQ(ChipOfDut(0).PeekPage(3, 2), erased);
  EXPECT_EQ(ChipOfDut(0).PeekPage(4, 0), erased);
  // The other DUTs have the same block number in a good state, so a fill that reached every socket
  // would show here.
  for (uint32_t d = 1; d < 4; ++d) {
    EXPECT_EQ(ChipOfDut(d).PeekPage(3, 0), erased) << "DUT " << d;
    EXPECT_EQ(ChipOfDut(d).PeekPage(3, 1), erased) << "DUT " << d;
  }
  // Keeping the good DUTs out of the fill must not leave any socket switched off.
  for (uint32_t s = 1; s <= 4; ++s) EXPECT_EQ(Host().SocketState(s), sim::kSocketOn);
}

// A mark that appears while the chips are powered is found by the rescan at power-down.
TEST_F(ScanTest, PowerDownReportsMarksThatChangedSincePowerUp) {
  struct Row {
    const char* name;
    std::function<void(ScanTest&)> set_up;
    bool rescan;
  };
  const Row rows[] = {
      {"rescan", nullptr, true},
      {"Check BB Marker In DataFile off", [](ScanTest& t) { t.Set("Check BB Marker In DataFile", 0); }, false},
      {"the host asks to stop",
       [](ScanTest& t) { t.config_.host.sys_evt_stop = sim::SysEvtStop{1, sim::CountScope::kOperation}; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    // An empty std::function throws when called, so the row without a set-up is skipped here.
    if (row.set_up) row.set_up(*this);
    sim::nand::Fault appears;
    appears.kind = sim::nand::FaultKind::kMarkAppears;
    // The mark stays hidden during the power-up scan and appears only at TriggerMarks(), so the
    // two scans see different states of block 7.
    appears.trigger = sim::nand::MarkTrigger::kOnDemand;
    appears.mark = MarkAt(7);
    SocketConfig(1).faults = {appears};
    Build();
    Initialize();
    PowerUp();
    ChipOfDut(1).TriggerMarks();
    // Taken after the power-up, so that its own scan is not counted. A rescan then adds two mark
    // pages per block; without one the chip is not read at all.
    const uint64_t pagesRead = ChipOfDut(1).counters().pages_read;
    EXPECT_FALSE(Run([&] { Engine().PowerDown(); }));
    EXPECT_EQ(ChipOfDut(1).counters().pages_read - pagesRead, row.rescan ? 2u * kBlocks : 0u);
    if (row.rescan) {
      // The values are DUT masks: no DUT was bad on block 7 at power-up, and bit 1 stands for DUT1
      // now.
      EXPECT_EQ(LogLines("Inconsistent"),
                (std::vector<std::string>{"Inconsistent Bad Block Info: Block 7 was 0x0, now it's 0x2\n"}));
      EXPECT_EQ(Reports(), (std::vector<std::string>{"READ mask 0x02 address 0x00000000 data 0x0000: go on"}));
    } else {
      EXPECT_TRUE(LogLines("Inconsistent").empty());
      EXPECT_TRUE(Reports().empty());
    }
    std::vector<std::string> tail;
    // The last six host calls must be the same in every row: the supplies go down whether or not
    // the rescan ran. The index counts on at least six calls having been recorded.
    for (size_t i = Host().Calls().size() - 6; i < Host().Calls().size(); ++i)
      tail.push_back(Host().Calls()[i].Text());
    EXPECT_EQ(tail, (std::vector<std::string>{"PinLevelSet(8, 1, 0, 0)", "PinLevelSet(12, 0, 0, 0)",
                                              "DevicePoweredSet(0)", "PowerSupply1Set(0, 0)",
                                              "PowerSupply2Set(0, 0)", "PowerSupply3Set(0, 1)"}));
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
