// The bench itself: a scheme that breaks one rule at a time must be caught by the flash
// models and the walks, and a sound one must pass.
#include <algorithm>
#include <string>
#include <vector>

#include "BBSchemeRegistry.h"
#include "SchemeBench.h"
#include "gtest/gtest.h"

namespace bbm_test {
namespace {

// The setting "Bench fault" picks what goes wrong.
enum Fault : uint32_t {
  kSound,
  kTwoLogicalOnePhysical,
  kPastTheEnd,
  kVerifyDiffers,
  kPageTooLong,
};

class FaultyScheme : public BadBlockMgr {
 public:
  FaultyScheme(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
    m_prog_api_p->SFValueGet("Bench fault", &fault_);
  }
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<FaultyScheme>(params); }

  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override {
    const uint32_t to = fault_ == kTwoLogicalOnePhysical ? logical / 2
                        : fault_ == kPastTheEnd          ? logical + m_dev_blocks - 2
                                                         : logical;
    std::fill(phys, phys + 4, to);
  }
  uint32_t NumBlocksProgGet() override { return m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return m_img_blocks; }
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override {
    return BadBlockMgr::NumWordsProgPerPageGet(block, page) + (fault_ == kPageTooLong ? 1 : 0);
  }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override {
    const bool verifying = *m_prog_api_p->CurrentOpGet() != sim::kHostOpProgram;
    BadBlockMgr::PageDataGet(fault_ == kVerifyDiffers && verifying ? block + 1 : block, page, mode, data, info);
  }

 private:
  uint32_t fault_ = kSound;
};

constexpr uint32_t kFaultyId = 0x7E57;

struct Case {
  const char* what;
  Fault fault;
  std::vector<uint32_t> bad;  // on DUT 1
  bool waive;
  const char* fault_text;  // null: the run is clean
};

class BenchTest : public testing::TestWithParam<Case> {};

TEST_P(BenchTest, FlagsTheFault) {
  const Case& c = GetParam();
  BenchSetup setup;
  setup.scheme_id = kFaultyId;
  setup.geometry.img_blocks = 8;
  setup.settings = {{"Bench fault", c.fault}};
  setup.bad[1] = c.bad;
  SchemeBench bench(setup);
  bench.Run();
  const std::vector<std::string> faults = bench.Faults(c.waive);
  if (!c.fault_text) {
    EXPECT_TRUE(bench.FailedStep().empty()) << bench.FailedStep();
    EXPECT_EQ(faults, std::vector<std::string>{});
    return;
  }
  EXPECT_TRUE(std::any_of(faults.begin(), faults.end(),
                          [&](const std::string& f) { return f.find(c.fault_text) != std::string::npos; }))
      << "no fault mentions \"" << c.fault_text << "\"; flagged: " << testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BenchTest,
    testing::Values(Case{"sound", kSound, {}, false, nullptr},
                    Case{"two_logical_blocks_one_physical", kTwoLogicalOnePhysical, {}, false, "reached by logical 0 and 1"},
                    Case{"past_the_device_end", kPastTheEnd, {}, false, "program reaches block 64 of a device of 64"},
                    Case{"write_into_a_bad_block", kSound, {2}, false, "DUT1: logical 2 written into bad block 2"},
                    Case{"bad_block_write_waived", kSound, {2}, true, nullptr},
                    Case{"verify_sees_other_data", kVerifyDiffers, {}, false, "differs from its page data"},
                    Case{"page_longer_than_the_page", kPageTooLong, {}, false, "asks 37 words of a 36-word page"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace bbm_test

BB_SCHEME_MODULE(bbm_test::kFaultyId, "Bench faults", bbm_test::FaultyScheme::Construct)
