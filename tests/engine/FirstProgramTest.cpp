// The first Program after a power-up: the scheme's new bad blocks, zero-filled factory
// bad blocks and the spare marks of scheme 88, each written only into the bad DUTs'
// pages, and what the engine refuses before anything is written.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

// Adds the first Program call and a scripted list of blocks to mark. Page addresses in the
// expectations are block << 12 | page, so block 3 page 1 is 0x3001.
class FirstProgramTest : public DeviceOpsTest {
 public:
  // The first Program after the power-up, of a window of no blocks: its tasks alone.
  std::optional<sim::AbortRecord> FirstProgram() {
    const Outcome out = Program(ImagePageInfo{});
    // An aborted call has no result worth checking, so the abort goes back to the test to judge.
    if (!out.abort) {
      EXPECT_EQ(out.result, ALG_OK);
    }
    return out.abort;
  }
  // The scheme lists `blocks` for DUT 2, `pages` pages of `fill` each.
  void MarkForDut2(std::vector<uint32_t> blocks, int pages, uint8_t fill) {
    // The list is kept in the fixture because the script hands out a pointer into it and runs
    // later, from inside the engine. A test may therefore still change an element after power-up,
    // and the engine sees the new value.
    marked_ = std::move(blocks);
    Script().blocks_to_mark = [this, pages, fill](int count[4], uint32_t* lists[4], uint8_t* page, int* n) {
      for (uint32_t d = 0; d < 4; ++d) count[d] = 0, lists[d] = nullptr;
      count[2] = static_cast<int>(marked_.size());
      lists[2] = marked_.data();
      // 2112 bytes are the 1056 words that Words() builds by default; a fill of 0x5A reads back as
      // 0x5A5A.
      std::memset(page, fill, 2112);
      *n = pages;
      return 0;
    };
  }
  std::vector<uint16_t> Page(uint32_t dut, uint32_t block, uint32_t page) { return ChipOfDut(dut).PeekPage(block, page); }
  static std::vector<uint16_t> Words(uint16_t value, uint32_t n = 1056) { return std::vector<uint16_t>(n, value); }

  std::vector<uint32_t> marked_;
};

// Factory bad blocks: DUT 2's block 3, DUT 0's block 5.
TEST_F(FirstProgramTest, BadBlocksAreFilledWithZerosOnTheirOwnSockets) {
  struct Row {
    const char* name;
    bool by_setting;
    bool erase_first;
  };
  const Row rows[] = {{"the setting", true, false}, {"the scheme, erasing first", false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    if (row.by_setting) Set("Fill bad block with zero", 1);
    // Each row has exactly one source asking for the fill, either the setting or the scheme, so
    // neither can hide a failure of the other.
    Script().fill_zeros = !row.by_setting;
    Script().erase_before_fill = row.erase_first;
    SocketConfig(2).factory_marks = {MarkAt(3)};
    SocketConfig(0).factory_marks = {MarkAt(5)};
    Ready();
    // Block 3 is good on DUT 1, so this word is a witness there: it stays 0x1234 without an erase
    // and turns 0xFFFF when the erase reaches that socket too.
    Poke(1, 3, 10, 0, 0x1234);
    EXPECT_FALSE(FirstProgram());
    EXPECT_EQ(ProgrammedPages(2), (std::vector<uint32_t>{3 << 12 | 0, 3 << 12 | 1}));
    EXPECT_EQ(ProgrammedPages(0), (std::vector<uint32_t>{5 << 12 | 0, 5 << 12 | 1}));
    EXPECT_TRUE(ProgrammedPages(1).empty());
    EXPECT_EQ(Page(2, 3, 0), Words(0x0000));
    EXPECT_EQ(Page(2, 3, 1), Words(0x0000));
    // Page 2 still reads erased, so the fill covers pages 0 and 1 alone.
    EXPECT_EQ(Page(2, 3, 2), Words(0xFFFF));
    // The erase goes to every socket, and the fill waits for it.
    const std::vector<uint32_t> erased = row.erase_first ? std::vector<uint32_t>{3, 5} : std::vector<uint32_t>{};
    // DUT 1 has no bad block of its own, yet sees both 3 and 5 erased, the blocks that are bad on
    // DUTs 2 and 0.
    EXPECT_EQ(ErasedBlocks(1), erased);
    EXPECT_EQ(Word(1, 3, 10, 0), row.erase_first ? 0xFFFF : 0x1234);
    EXPECT_TRUE(Reports().empty());
    ExpectSocketsOn();
    Finish();
  }
}

TEST_F(FirstProgramTest, TheSchemesBlocksGetItsPageOnTheBadDutOnly) {
  struct Row {
    const char* name;
    int pages;
    std::vector<uint32_t> programmed;
  };
  const Row rows[] = {
      {"two pages, block 3 already marked", 2, {6 << 12 | 0, 6 << 12 | 1}},
      {"no pages: only the resets", 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    SocketConfig(2).factory_marks = {MarkAt(3)};
    // Block 3 already carries a factory mark on DUT 2, so of the two listed blocks only 6 is
    // expected to be programmed.
    MarkForDut2({6, 3}, row.pages, 0x5A);
    Ready();
    EXPECT_FALSE(FirstProgram());
    EXPECT_EQ(ProgrammedPages(2), row.programmed);
    for (uint32_t d : {0u, 1u, 3u}) EXPECT_TRUE(ProgrammedPages(d).empty()) << "DUT " << d;
    if (row.pages) {
      EXPECT_EQ(Page(2, 6, 1), Words(0x5A5A));
    }
    // A mark that still reads zero shows that block 3 was not erased along the way.
    EXPECT_EQ(Word(2, 3, 0, 1024), 0x0000) << "the factory mark";
    // One trace line for the whole pass, also when there are no pages to write.
    EXPECT_EQ(TraceLines("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:").size(), 1u);
    ExpectSocketsOn();
    Finish();
  }
}

TEST_F(FirstProgramTest, Scheme88MarksEveryPageOfALargePageBadBlock) {
  sim::nand::ChipConfig chip = sim::nand::TestDeviceX8(2048);
  chip.geometry.pages_per_block = kPages;
  UseChip(chip);
  UseTestScheme();
  Set("Bad block handling type", 88);
  SocketConfig(1).factory_marks = {MarkAt(2)};
  Ready();
  EXPECT_FALSE(FirstProgram());
  for (uint32_t page : {0u, kPages - 1}) {
    // One element per byte on this x8 chip: 2048 data bytes and 64 spare bytes. The zeros fall 16
    // bytes apart, at 2053, 2069, 2085 and 2101.
    std::vector<uint16_t> expected(2112, 0xFF);
    for (uint32_t at : {5u, 21u, 37u, 53u}) expected[2048 + at] = 0x00;
    if (page == 0) expected[2048] = 0x00;  // the factory mark
    EXPECT_EQ(Page(1, 2, page), expected) << "page " << page;
  }
  // Only the first and last page are compared in full; the count of 64 covers the pages between.
  EXPECT_EQ(ProgrammedPages(1).size(), kPages);
  EXPECT_TRUE(ProgrammedPages(0).empty());
}

// Each row makes one precondition fail, before or after power-up, and expects an abort with no
// page programmed on any DUT.
TEST_F(FirstProgramTest, WhatCannotBeWrittenIsRefusedBeforeAnythingIs) {
  struct Row {
    const char* name;
    std::function<void(FirstProgramTest&)> set_up;
    std::function<void(FirstProgramTest&)> after_power_up;
    uint32_t code;
    const char* message;
  };
  // The bad list entry changes from 7 to 16 only after power-up, so it is first met by Program; 16
  // is the first number past blocks 0 to 15. Messages count DUTs from 1, hence DUT3 for index 2.
  // Memory is likewise refused late, so that power-up itself can still allocate.
  const Row rows[] = {
      {"scheme 88 on a small page", [](FirstProgramTest& t) { t.Set("Bad block handling type", 88); }, nullptr,
       ERR_CONFIG, "MarkBadBlock() can only run with large page device!"},
      {"more marking pages than a block has", [](FirstProgramTest& t) { t.MarkForDut2({6}, kPages + 1, 0); },
       nullptr, ERR_CONFIG, "Bad block marking asks for 65 pages of a 64-page block"},
      {"a listed block past the device", [](FirstProgramTest& t) { t.MarkForDut2({6, 7}, 1, 0); },
       [](FirstProgramTest& t) { t.marked_[1] = kBlocks; }, ERR_CONFIG,
       "Bad block 16 to be marked on DUT3 is past the device's 16 blocks"},
      {"no memory for the zero page",
       [](FirstProgramTest& t) {
         t.Set("Fill bad block with zero", 1);
         // Without a bad block there would be nothing to fill.
         t.SocketConfig(2).factory_marks = {MarkAt(3)};
       },
       [](FirstProgramTest& t) { t.Host().RefuseMemAlloc(); }, ERR_RUNTIME, "No Enough Memory!"},
      {"no memory for the marked page",
       [](FirstProgramTest& t) {
         sim::nand::ChipConfig chip = sim::nand::TestDeviceX8(2048);
         chip.geometry.pages_per_block = kPages;
         t.UseChip(chip);
         t.Set("Bad block handling type", 88);
         t.SocketConfig(2).factory_marks = {MarkAt(3)};
       },
       [](FirstProgramTest& t) { t.Host().RefuseMemAlloc(); }, ERR_RUNTIME, "No Enough Memory!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    row.set_up(*this);
    Ready();
    // Most rows leave this empty, and calling an empty std::function throws.
    if (row.after_power_up) row.after_power_up(*this);
    ExpectAbort(FirstProgram(), row.code, "StdNand", row.message);
    // In the row with blocks 6 and 16, even the valid block 6 must stay unwritten, so the whole
    // list has to be checked before the first program.
    for (uint32_t d = 0; d < 4; ++d) EXPECT_TRUE(ProgrammedPages(d).empty()) << "DUT " << d;
    ExpectSocketsOn();
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
