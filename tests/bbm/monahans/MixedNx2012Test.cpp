// "BBM Mixed NX2012": the boot header copies in blocks 1 to 3, the image's pages of those
// blocks one page down, bad boot blocks left out per socket, nothing relocated.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

// Checks how boot blocks 1 to 3 get a generated first page and how bad blocks are treated per
// socket. Start builds a small chip of 64 blocks with 8 pages each, an image of 4 blocks and a
// pool of 16 reserved blocks, then initialises and powers it up. Translate shows the physical
// block per DUT, with 0xFFFFFFFF for none, and PageGet shows the data, with a null pointer for a
// DUT that gets none. The remaining tests cover the report policy and the settings that Initialize
// refuses.
constexpr uint32_t kId = 287;
// The scheme refuses to initialise without this setting, so it is the default of Start. It leaves
// 64 - 16 = 48 blocks to program.
const std::map<std::string, uint32_t> kPool = {{"MON: Number of Reserved blocks", 16}};

class MixedNx2012Test : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, std::map<std::string, uint32_t> settings = kPool,
             sim::ReportPolicy policy = sim::ReportPolicy::kGoOn) {
    BenchSetup s = RelocSetup(kId, Imx2K(8), std::move(bad), std::move(settings));
    s.image_blocks = 4;
    s.report_policy = policy;
    bench.emplace(s);
    ASSERT_TRUE(bench->Initialize());
    // The result is not asserted, unlike that of Initialize, because one test needs a refused
    // power-up. Tests that care ask PowerUpRefused afterwards.
    bench->PowerUp();
  }
  std::optional<SchemeBench> bench;
};

TEST_F(MixedNx2012Test, EachBootBlockGetsItsHeaderCopyAndTheShiftedImage) {
  Start({});
  for (uint32_t b = 1; b <= 3; ++b) {
    const PageAnswer first = PageGet(*bench, b, 0);
    ASSERT_EQ(first.mode, BadBlockMgr::DATA_MODE_SET);
    // Byte 12 counts the copies from 0, so block 3 holds a 2 there; the other bytes compared are
    // the same in the three blocks. The header data ends at byte 79 and the rest of the page,
    // spare area included, stays 0xFF.
    EXPECT_EQ(Bytes(first.For(2), 0, 16), (std::vector<uint8_t>{0x00, 0xED, 0xAC, 0xA1, 0x3C, 0x75, 0x90, 0x40, 0x14, 0,
                                                                  0, 0, static_cast<uint8_t>(b - 1), 0, 0, 0}));
    EXPECT_EQ(Le32(first.For(2), 76), 0x00090005u);
    EXPECT_EQ(Le32(first.For(2), 48), 0x12923252u);
    EXPECT_EQ(Bytes(first.For(2), 80, 2112 - 80), std::vector<uint8_t>(2112 - 80, 0xFF));
    // Page 0 is taken by the header, so chip page p holds image page p - 1. The block's last image
    // page, number 7, has no place on the chip.
    for (uint32_t p = 1; p < 8; ++p) EXPECT_EQ(PageGet(*bench, b, p).For(1), ImagePage(*bench, b, p - 1)) << p;
  }
  // Block 0 is outside the boot range and is programmed with the same data on the whole gang.
  EXPECT_EQ(PageGet(*bench, 0, 7).mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_TRUE(bench->Scheme()->BBMDisturbBlankCheck());
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 48u);
}

TEST_F(MixedNx2012Test, ABadBootBlockIsLeftOutOnItsSocketOnly) {
  Start({{{}, {2, 20}, {}, {}}});
  // Blocks 2 and 20 are both bad on DUT 1, but just the boot block loses its translation. Block 20
  // keeps its own number, since this scheme has no replacements.
  EXPECT_EQ(Translate(*bench, 2), (std::array<uint32_t, 4>{2, 0xFFFFFFFFu, 2, 2}));
  EXPECT_EQ(Translate(*bench, 20), (std::array<uint32_t, 4>{20, 20, 20, 20}));
  // Page 0 is the header and page 3 a shifted image page; the bad socket must be left out of both.
  for (uint32_t p : {0u, 3u}) {
    const PageAnswer a = PageGet(*bench, 2, p);
    EXPECT_EQ(a.For(1), nullptr);
    EXPECT_NE(a.For(0), nullptr);
  }
  EXPECT_TRUE(bench->Host().FailReports().empty());
}

TEST_F(MixedNx2012Test, AllThreeBootBlocksBad) {
  // The report is the same under both policies: one entry for DUT 3, mask 0x08. The policy decides
  // whether power-up goes on or is refused.
  for (const auto policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    Start({{{}, {}, {}, {1, 2, 3}}}, kPool, policy);
    EXPECT_EQ(bench->PowerUpRefused(), policy == sim::ReportPolicy::kStop);
    EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "All three bootloader block are bad. Bad device \n"), 1u);
    ASSERT_EQ(bench->Host().FailReports().size(), 1u);
    EXPECT_EQ(bench->Host().FailReports()[0].mask, 0x08);
  }
}

TEST_F(MixedNx2012Test, AHeaderVersionLeavesTheBootPagesErased) {
  std::map<std::string, uint32_t> s = kPool;
  // With this setting at 2 the header page of block 1 stays 0xFF. The map is copied first because
  // kPool is const and shared by the tests.
  s["bootHeaderVersion"] = 2;
  Start({}, s);
  EXPECT_EQ(Bytes(PageGet(*bench, 1, 0).For(0), 0, 2112), std::vector<uint8_t>(2112, 0xFF));
}

TEST_F(MixedNx2012Test, ABadBlockZeroGetsNoDataOnItsSocket) {
  Start({{{0}, {}, {}, {}}});
  // Block 0 is handled like a bad boot block: no translation and no data on DUT 0, while DUT 1
  // still gets the unshifted image page.
  EXPECT_EQ(Translate(*bench, 0)[0], 0xFFFFFFFFu);
  const PageAnswer a = PageGet(*bench, 0, 0);
  EXPECT_EQ(a.For(0), nullptr);
  EXPECT_EQ(a.For(1), ImagePage(*bench, 0, 0));
}

TEST(MixedNx2012Refusals, Settings) {
  Geometry small = Byte512();
  // The pool of 65 is one block more than the chip has. The refusals come from Initialize, so none
  // of these rows reaches power-up.
  ExpectRefusals(kId,
                 {{"no pool", Imx2K(8), {}, {}, "Initialize", ERR_RUNTIME,
                   "Missed Special Feature 'MON: Number of Reserved blocks'"},
                  {"pool beyond the chip", Imx2K(8), {{"MON: Number of Reserved blocks", 65}}, {}, "Initialize",
                   ERR_RUNTIME, "the value of 'MON: Number of Reserved blocks' is over range!"},
                  {"small pages", small, kPool, {}, "Initialize", ERR_RUNTIME,
                   "Only Large page devices supportted by this BBM now"},
                  {"no memory", Imx2K(8), kPool, [](sim::HostConfig& c) { c.mem_fail_call = 6; }, "Initialize",
                   ERR_RUNTIME, "No Enough memory allocated\n"}},
                 {"clean", Imx2K(8), kPool, {}, "", 0, nullptr},
                 {"BBMgr_Mixed_NX2012::Initialize () m_dev_word_size = #1Byte\n", "Number of Reserved blocks=#16\n",
                  "BBMgr_Mixed_NX2012: dtor\n"});
}

}  // namespace
}  // namespace bbm_test::monahans
