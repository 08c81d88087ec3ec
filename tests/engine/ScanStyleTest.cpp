// The scheme's own bad-block detection at power-up: the page check and the table
// styles, the scheme filling the scan table, and what happens when a style fails.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

constexpr uint32_t kMarkWord = 1024;  // spare word 0 of this build's page

class ScanStyleTest : public DeviceOpsTest {
 protected:
  // Tests that run several cases call this again after Defaults(), to put the test scheme and both
  // factory marks back into the fresh configuration.
  void SetUp() override {
    DeviceOpsTest::SetUp();
    UseTestScheme();
    // Blocks 7 and 9 tell the scans apart: a check of page 0 alone finds {0x2, 7}, while the
    // default scan also reports {0x1, 9}.
    SocketConfig(1).factory_marks = {MarkAt(7)};
    // On page 1, which the default scan reads and the page check below does not.
    SocketConfig(0).factory_marks = {MarkAt(9, 1)};
  }

  // Page check of page 0's mark word per block; the DUTs that differ are bad, and the
  // scheme hands them over through BB_GetBadBlockInfo.
  void PageCheck(uint32_t detection, std::function<int(int block)> failedDuts) {
    Set("bad block detection", detection);
    Script().query_style = 1;
    Script().mark_pages = [](int) { return 1; };
    // The mark word is the one word with mask 0, and the analyze step below looks at no other
    // word's result.
    Script().mark_query_page = [](int, int, int& page, uint16_t* data, uint16_t* mask) {
      page = 0;
      for (uint32_t k = 0; k < 1056; ++k) data[k] = 0xFFFF, mask[k] = k == kMarkWord ? 0 : 0xFFFF;
      return 0;
    };
    // failedDuts is captured by value because the script runs after PageCheck has returned. The
    // low four bits of the mark word's result name the DUTs that differ; the return value carries
    // the failed DUTs from bit 8 up, so DUT0 failing on an unmarked block gives 0x100. The []
    // makes an entry even when no DUT differs, so found_ also counts the blocks visited.
    Script().mark_analyze = [this, failedDuts](int, int block, uint16_t* result) {
      found_[block] |= result[kMarkWord] & 0xF;
      return failedDuts(block) << 8 | (result[kMarkWord] & 0xF);
    };
    // Reads style_failed_ and found_ at the time of the call, after the blocks were analyzed.
    // Returning 0 leaves the table untouched and makes the style fail.
    Script().bad_block_info = [this](uint8_t* table) {
      if (style_failed_) return 0;
      for (const auto& [block, duts] : found_) table[block] = static_cast<uint8_t>(duts);
      return 1;
    };
  }

  // Each entry holds one report's arguments in call order, DUT mask first and then block: {0x2, 7}
  // is block 7 of DUT1.
  std::vector<std::vector<int64_t>> ReportedBadBlocks() {
    std::vector<std::vector<int64_t>> out;
    for (const SchemeCall& c : SchemeLog())
      if (c.op == "ReportBadBlock") out.push_back(c.args);
    return out;
  }

  std::map<int, uint32_t> found_;
  bool style_failed_ = false;
};

TEST_F(ScanStyleTest, ThePageCheckFindsWhatTheSchemeAsksFor) {
  PageCheck(1, [](int) { return 0; });
  Build();
  Initialize();
  PowerUp();
  EXPECT_EQ(ReportedBadBlocks(), (std::vector<std::vector<int64_t>>{{0x2, 7}}));
  EXPECT_EQ(TraceLines("BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE").size(), 1u);
}

// The same failure, DUT0 on block 2, ends differently by setting: detection 1 aborts the power-up,
// detection 2 falls back to the default scan.
TEST_F(ScanStyleTest, AStyleFailingForAnActiveDutFailsThePowerUpOrFallsBack) {
  for (uint32_t detection : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << "detection " << detection);
    Defaults();
    SetUp();
    style_failed_ = true;
    PageCheck(detection, [](int block) { return block == 2 ? 0x1 : 0; });
    Build();
    Initialize();
    const std::optional<sim::AbortRecord> abort = Run([&] { Engine().PowerUp(); });
    // The page check stopped at block 2.
    EXPECT_EQ(found_.size(), 3u);
    if (detection == 1) {
      ExpectAbort(abort, ERR_RUNTIME, "StdNand_AutoID", "Unknown error calling BadBlockMemUpdate");
      EXPECT_EQ(LogLines("BB mark style As error met"), (std::vector<std::string>{"BB mark style As error met\n"}));
      EXPECT_EQ(Reports(), (std::vector<std::string>{"BB_SCAN mask 0x0F address 0x00000000 data 0x0000: go on"}));
    } else {
      // The message is evaluated only when the expectation fails, so abort is dereferenced only
      // when it holds a record.
      EXPECT_FALSE(abort) << abort->Text();
      EXPECT_EQ(LogLines("As error met"), (std::vector<std::string>{"Use BBMARK_DEFAULT BB mark style As error met\n"}));
      // The page check stopped before block 7, so both entries come from the default scan, which
      // reads page 1 as well.
      EXPECT_EQ(ReportedBadBlocks(), (std::vector<std::vector<int64_t>>{{0x2, 7}, {0x1, 9}}));
    }
    Finish();
  }
}

TEST_F(ScanStyleTest, TheTableStyleHandsEachDutItsChipsPage) {
  Set("bad block detection", 1);
  Script().query_style = 2;
  Script().table_pages = 1;
  Script().table_query_page = [](int, int& block, int& page) {
    block = 3;
    page = 5;
    return 1;
  };
  std::vector<std::vector<uint16_t>> seen(4);
  // pages[d] is the page read from DUT d. The words are copied out because the comparison comes
  // only after the power-up has ended.
  Script().table_analyze = [&](int, uint16_t** pages) {
    for (uint32_t d = 0; d < 4; ++d) seen[d].assign(pages[d], pages[d] + 1056);
    return 0;
  };
  // Claims a filled table without writing to it, so the factory marks on blocks 7 and 9 must stay
  // unreported.
  Script().bad_block_info = [](uint8_t*) { return 1; };
  Build();
  Initialize();
  std::vector<std::vector<uint16_t>> content(4);
  for (uint32_t d = 0; d < 4; ++d) {
    content[d].resize(1056);
    // Word k differs by 0x1111 from one DUT to the next (word 0 is 0x0000, 0x1111, 0x2222,
    // 0x3333), so swapped or shared buffers would show. The largest value, 1055 * 37 + 3 * 0x1111
    // = 52142, still fits 16 bits.
    for (uint32_t k = 0; k < 1056; ++k) content[d][k] = static_cast<uint16_t>(k * 37 + d * 0x1111);
    ChipOfDut(d).PokePage(3, 5, content[d]);
  }
  PowerUp();
  EXPECT_EQ(seen, content);
  EXPECT_TRUE(ReportedBadBlocks().empty()) << "the scheme filled the table";
}

TEST_F(ScanStyleTest, ASchemesPageOutsideTheBlockIsAFailedRead) {
  Set("bad block detection", 2);
  Script().query_style = 2;
  Script().table_pages = 3;
  Script().table_query_page = [](int, int& block, int& page) {
    block = 3;
    // A block's pages run from 0 to 63, so this is the first one past its end.
    page = 64;
    return 1;
  };
  Build();
  Initialize();
  PowerUp();
  // The scheme announces three pages, yet one trace line and no analyze call are expected: the
  // first failed read ends the style.
  EXPECT_EQ(TraceLines("BBMARK_TABLE page 64 of block 3"), (std::vector<std::string>{
                                                                  "BBMARK_TABLE page 64 of block 3 is not on the device"}));
  EXPECT_EQ(SchemeOps({"BB_TableAnalyzeResult"}).size(), 0u);
  EXPECT_EQ(ReportedBadBlocks(), (std::vector<std::vector<int64_t>>{{0x2, 7}, {0x1, 9}})) << "the default scan";
}

TEST_F(ScanStyleTest, NoActiveSocketEndsTheScan) {
  PageCheck(1, [](int) { return 0; });
  // No DUT is made to fail here, so the abort comes from the sockets alone.
  config_.host.socket_state = {sim::kSocketOff, sim::kSocketOff, sim::kSocketOff, sim::kSocketOff};
  Build();
  Initialize();
  ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, "StdNand_AutoID",
              "Unknown error calling BadBlockMemUpdate");
  EXPECT_EQ(TraceLines("No active sockets left!").size(), 1u);
}

TEST_F(ScanStyleTest, RefusedBuffersAreReported) {
  struct Row {
    uint32_t style;
    uint32_t refused;  // the n-th MemAlloc of the power-up
    const char* message;
  };
  // The page check takes its data, mask and result buffers as the first three allocations, so each
  // can be refused by its position. For the table style the fourth allocation is the one refused.
  const Row rows[] = {
      {2, 4, "No enough memory allocated\n"},
      {1, 1, "NO enough memory for pcompdata\n"},
      {1, 2, "NO enough memory for pcompmask\n"},
      {1, 3, "NO enough memory for pcompresult\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    Defaults();
    SetUp();
    Set("bad block detection", 1);
    Script().query_style = static_cast<int>(row.style);
    Build();
    Initialize();
    // Set after Initialize, so that the count starts with the power-up's own allocations.
    Host().RefuseMemAlloc(row.refused);
    ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_RUNTIME, "StdNand", row.message);
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
