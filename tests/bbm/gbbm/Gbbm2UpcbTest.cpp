// "Samsung GBBM2_UPCB": both unlocked-area control blocks on 2048-byte pages, the locked-area
// control block's image page by "LPCB location in image file", Read of the control blocks
// and the location setting.
#include <gtest/gtest.h>

#include "ErrorCodes.h"
#include "GbbmTestSupport.h"
#include "bbt/ImxTestSupport.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 28;

BenchSetup UpcbSetup(const Geometry& g, uint32_t location, std::array<std::vector<uint32_t>, 4> bad = {}) {
  return GbbmSetup(kId, g, {}, std::move(bad), {{"LPCB location in image file", location}});
}

TEST(Gbbm2Upcb, BothUnlockedAreaBlocksNameEachOtherOverTheImagesSectors) {
  SchemeBench bench(UpcbSetup(Gbbm2K16(), 0, {{{30}, {}, {}, {}}}));
  ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
  ASSERT_TRUE(bench.Faults(false).empty()) << bench.Faults(false)[0];
  // DUT 0: UPCBs 48 and 49, LPCB 63; logical 46, 47, 48.
  for (uint32_t b : {48u, 49u}) {
    const std::vector<uint8_t> page0 = OnChip(bench, 0, b, 0);
    const uint8_t* image = ImagePage(bench, b - 2, 0);
    EXPECT_EQ(Bytes(page0.data(), 0, 12), Cat(Text("ULOCKPCH"), {1, 0, static_cast<uint8_t>(b == 48 ? 49 : 48), 0}));
    EXPECT_EQ(Bytes(page0.data(), 512, 512), Bytes(page0.data(), 0, 512));
    EXPECT_EQ(Bytes(page0.data(), 1024, 1024), Bytes(image, 1024, 1024)) << b;
    EXPECT_EQ(Bytes(page0.data(), 2048 + 32, 32), Bytes(image, 2048 + 32, 32)) << b;
    EXPECT_EQ(Bytes(OnChip(bench, 0, b, 1).data(), 0, 8), (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 30, 0, 2, 0}));
    EXPECT_EQ(OnChip(bench, 0, b, 2), Ff(2112));
  }
  // Read covers the control blocks: image block 47 comes back with the second UPCB's page 0.
  EXPECT_EQ(bench.Scheme()->NumBlocksReadGet(), 49u);
  const uint32_t page_bytes = 2112;
  EXPECT_EQ(Bytes(bench.ReadBack().data(), 47 * 8 * page_bytes, 8), Text("ULOCKPCH"));
}

TEST(Gbbm2Upcb, LocationOneTakesTheLockedBlocksPageFromTheImagesLastBlock) {
  SchemeBench bench(UpcbSetup(Gbbm2K16(), 1));
  ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
  EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "m_LPCB_Location=1, Last block of device image"), 1u);
  const std::vector<uint8_t> lock = OnChip(bench, 0, 63, 0);
  EXPECT_EQ(Bytes(lock.data(), 0, 8), Text("LOCKPCHD"));
  EXPECT_EQ(Bytes(lock.data(), 1024, 1024), Bytes(ImagePage(bench, 63, 0), 1024, 1024));
  // Its Read lands in the image's last block.
  const uint32_t block_bytes = 8 * 2112;
  EXPECT_EQ(Bytes(bench.ReadBack().data(), 63 * block_bytes, 8), Text("LOCKPCHD"));
}

TEST(Gbbm2Upcb, LocationSettingLinesAndRefusal) {
  const std::pair<uint32_t, const char*> lines[] = {
      {0, "m_LPCB_Location=0, Next block after UPCB#2"},
      {2, "m_LPCB_Location=2, Last block of device image (DLL handle)"},
      {7, "Error: m_LPCB_Location = 7 is larger than 2"},
  };
  for (const auto& [location, line] : lines) {
    SchemeBench bench(UpcbSetup(Gbbm2K16(), location));
    ASSERT_TRUE(bench.Run()) << location;
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), line), 1u) << location;
    // Anything but 1 takes the page from the logical block itself.
    EXPECT_EQ(Bytes(OnChip(bench, 0, 63, 0).data(), 1024, 1024), Bytes(ImagePage(bench, 48, 0), 1024, 1024));
  }
  std::vector<GbbmRefusal> refusals = GbbmAreaRefusals();
  refusals.push_back({"missing location", {}, {{"LPCB location in image file", kDrop}}, ERR_RUNTIME,
                      "Missing parameter: LPCB location in image file"});
  ExpectGbbmRefusals(kId, GbbmSmall(), refusals, {{"LPCB location in image file", 0}});
}

}  // namespace
}  // namespace bbm_test
