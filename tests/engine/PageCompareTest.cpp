// Verify's page compares with bit-error allowances, gang and per-socket: what passes,
// what fails, how often the host hears of it and the lines the user reads.
#include "ErrorCodes.h"
#include "ImageOpFixture.h"

namespace engine_test {
namespace {

constexpr uint32_t kBlock = 4;
constexpr uint32_t kFlipBit = 9;  // in the upper byte: a 16-bit compare must count it

struct CompareCase {
  const char* name;
  bool set_mode;
  std::optional<uint32_t> allowed;     // "Error bits allowed in one page"
  std::optional<int> per_sector;       // the scheme's ErrorBitsAllowedPerSector
  bool on_chip_ecc;                    // the scheme's QueryExpOnChipECCState
  std::vector<uint32_t> flipped_words; // DUT0, page 0, one bit each
  std::vector<uint32_t> addresses;     // of the VERIFY reports, all for DUT0
  std::vector<std::string> lines;      // event-log lines of the verdicts
  bool stop = false;                   // the host answers "stop"
  std::vector<std::string> traces = {};  // trace lines of the verdicts
};

class PageCompareTest : public ImageOpTest, public testing::WithParamInterface<CompareCase> {
 protected:
  // Page 0 of kBlock only: one buffer for all, or each DUT its own.
  void ScriptPage(bool setMode) {
    UseTestScheme();
    image_ = Erased(kBlock + 1);  // the window the host hands; the pages come from own_
    for (uint32_t d = 0; d < 4; ++d) own_[d] = ImagePage(MakeImage(1, 30 + d), 0, 2);
    Script().page_data = [this, setMode](uint32_t, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                                         ImagePageInfo&) {
      mode = setMode ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG;
      for (uint32_t d = 0; d < 4; ++d) data[d] = page != 0 ? nullptr : own_[setMode ? d : 0].data();
    };
  }
  // The chips hold what the scheme gives, as a Program would leave it.
  void Poke(bool setMode) {
    for (uint32_t d = 0; d < 4; ++d) {
      const std::vector<uint8_t>& bytes = own_[setMode ? d : 0];
      std::vector<uint16_t> words;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) words.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
      ChipOfDut(d).PokePage(kBlock, 0, words);
    }
  }
  std::vector<uint8_t> own_[4];
};

sim::nand::Fault FlipAt(uint32_t word) {
  sim::nand::Fault f;
  f.kind = sim::nand::FaultKind::kBitFlip;
  f.block = kBlock;
  f.page = 0;
  f.word = word;
  f.bit = kFlipBit;
  return f;
}

TEST_P(PageCompareTest, AllowancesDecide) {
  const CompareCase& c = GetParam();
  if (c.allowed) Set("Error bits allowed in one page", *c.allowed);
  ScriptPage(c.set_mode);
  if (c.per_sector) Script().error_bits_sector = [n = *c.per_sector](int) { return n; };
  if (c.on_chip_ecc) Script().on_chip_ecc = [](int) { return 1; };
  if (c.stop) config_.host.report_policy = sim::ReportPolicy::kStop;
  Build();
  Start();
  Poke(c.set_mode);
  for (uint32_t word : c.flipped_words) Inject(0, FlipAt(word));

  const size_t logFrom = Host().EventLog().size();
  EXPECT_EQ(Verify(Window(kBlock, 1)).result, c.stop && !c.addresses.empty() ? ALG_VERIFY_FAIL : ALG_OK);

  EXPECT_EQ(ReportAddresses(AlgorithmTypes::VERIFY, 0x1), c.addresses);
  std::vector<std::string> lines;
  for (size_t i = logFrom; i < Host().EventLog().size(); ++i) {
    const std::string& line = Host().EventLog()[i];
    if (line.rfind("Verify blk", 0) == 0 || line.rfind("Dut#", 0) == 0) lines.push_back(line);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(TraceLines("Verify blk"), c.traces);
}

const uint32_t kPage0 = kBlock << 12;
const uint32_t kSpareWord = 1024 + 3;

INSTANTIATE_TEST_SUITE_P(
    Allowances, PageCompareTest,
    testing::Values(
        CompareCase{"GangNoAllowanceOneBit", false, std::nullopt, std::nullopt, false, {10}, {kPage0}, {}},
        CompareCase{"SetNoAllowanceOneBit", true, std::nullopt, std::nullopt, false, {10}, {kPage0 + 10},
                    {"Verify blk 4 page 0 - fail Skt4 (1 bit-errors) - PageErrorBitsAllowed 0\n"}},
        CompareCase{"GangThreeWithinFour", false, 4u, std::nullopt, false, {10, 20, 30}, {}, {}},
        CompareCase{"SetThreeWithinFour", true, 4u, std::nullopt, false, {10, 20, 30}, {}, {}, false,
                    {"Verify blk 4 page 0 - pass Skt4 (3 bit-errors)"}},  // trace lines end at their line end
        CompareCase{"GangFiveOverFour", false, 4u, std::nullopt, false, {10, 20, 30, 40, 50, 60}, {kPage0},
                    {"Verify blk 4 page 0 - fail Skt4 (5 bit-errors) - PageErrorBitsAllowed 4\n",
                     "Dut#0 found ErrorBits#5 till byte#50 (in one page), block=#4, page=#0\n"}},
        CompareCase{"SetFiveOverFour", true, 4u, std::nullopt, false, {10, 20, 30, 40, 50, 60}, {kPage0 + 50},
                    {"Verify blk 4 page 0 - fail Skt4 (5 bit-errors) - PageErrorBitsAllowed 4\n",
                     "Dut#0 found ErrorBits#5 till byte#50 (in one page), block=#4, page =#0\n"}},
        // Reported once, at the element where the DUT failed, and charged once.
        CompareCase{"SetThreeSingleBitsOverNone", true, std::nullopt, std::nullopt, false, {10, 20, 30},
                    {kPage0 + 10}, {"Verify blk 4 page 0 - fail Skt4 (1 bit-errors) - PageErrorBitsAllowed 0\n"}},
        CompareCase{"SetThreeSingleBitsOverTwo", true, 2u, std::nullopt, false, {10, 20, 30}, {kPage0 + 30},
                    {"Verify blk 4 page 0 - fail Skt4 (3 bit-errors) - PageErrorBitsAllowed 2\n",
                     "Dut#0 found ErrorBits#3 till byte#30 (in one page), block=#4, page =#0\n"}},
        CompareCase{"SchemesSectorFigureIsSmaller", false, 4u, 2, false, {10, 20, 30}, {kPage0},
                    {"Verify blk 4 page 0 - fail Skt4 (3 bit-errors) - PageErrorBitsAllowed 4\n",
                     "Dut#0 found ErrorBits#3 till byte#30 (in one page), block=#4, page=#0\n"}},
        CompareCase{"SpareError", false, std::nullopt, std::nullopt, false, {kSpareWord}, {kPage0}, {}},
        CompareCase{"SpareErrorOnChipEcc", false, std::nullopt, std::nullopt, true, {kSpareWord}, {}, {}},
        CompareCase{"SetSpareErrorOnChipEcc", true, std::nullopt, std::nullopt, true, {kSpareWord}, {}, {}},
        CompareCase{"GangStop", false, std::nullopt, std::nullopt, false, {10, 20}, {kPage0}, {}, true},
        CompareCase{"SetStop", true, std::nullopt, std::nullopt, false, {10, 20}, {kPage0 + 10},
                    {"Verify blk 4 page 0 - fail Skt4 (1 bit-errors) - PageErrorBitsAllowed 0\n"}, true}),
    [](const testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

TEST_F(PageCompareTest, SchemeBlockAllowanceNeedsTheStateMachine) {
  ScriptPage(false);
  Script().error_bits_block = [](int) { return 100; };
  Build();
  Start();
  ExpectAbort(Verify(Window(kBlock, 1)).abort, ERR_CONFIG, "StdNand", "TotallyErrorBitsAllowedInBlock not supported on VXI");
  EXPECT_EQ(SocketsOff(), 0u);
}

}  // namespace
}  // namespace engine_test
