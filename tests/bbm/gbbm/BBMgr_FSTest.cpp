// "File System style": replacements from the reserve at the device end, the map of pairs in
// page 0 of block 0, and the settings and geometries it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "SchemeBench.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;
constexpr uint32_t kId = 11;

// 1024 blocks of 2 pages of 512 + 16 bytes, at most 20 bad, on an 8-bit or 16-bit bus.
Geometry FsDevice(uint8_t bus = 8) {
  Geometry g;
  g.dev_blocks = g.img_blocks = 1024;
  g.pages_per_block = 2;
  g.max_bad_blocks = 20;
  g.bus_width = bus;
  g.main_words = bus == 8 ? 512 : 256;
  g.spare_words = bus == 8 ? 16 : 8;
  return g;
}

class FsMapTableTest : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, const Geometry& g = FsDevice(),
             std::function<void(sim::HostConfig&)> configure = {}) {
    BenchSetup setup = SetupFor(kId, g, std::move(bad));
    setup.configure_host = std::move(configure);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    ASSERT_TRUE(bench->PowerUp());
  }
  std::optional<SchemeBench> bench;
};

TEST_F(FsMapTableTest, ReplacementsComeFromTheReserveAndTheMapListsThem) {
  Start({{{5, 17, 1005}, {}, {}, {}}});
  BadBlockMgr& s = *bench->Scheme();
  EXPECT_EQ(s.NumBlocksProgGet(), 1004u);
  EXPECT_EQ(s.NumBlocksReadGet(), 1004u);
  uint32_t phys[4];
  const std::pair<uint32_t, std::array<uint32_t, 4>> cases[] = {
      {5, {1004, 5, 5, 5}}, {17, {1006, 17, 17, 17}}, {1005, {1007, 1025, 1025, 1025}}, {6, {6, 6, 6, 6}}};
  for (const auto& [logical, expected] : cases) {
    s.BlockNumTranslate(logical, phys);
    EXPECT_EQ(std::to_array(phys), expected) << logical;
  }
  const PageAnswer answer = PageGet(*bench, 0, 0);
  ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* image = ImagePage(*bench, 0, 0);
  EXPECT_EQ(Bytes(answer.For(0), 0, 8), Bytes(image, 0, 8));
  EXPECT_EQ(Bytes(answer.For(0), 8, 12),
            (ByteList{0x05, 0x00, 0xEC, 0x03, 0x11, 0x00, 0xEE, 0x03, 0xED, 0x03, 0xEF, 0x03}));
  EXPECT_EQ(Bytes(answer.For(0), 20, 528 - 20), ByteList(528 - 20, 0xFF));
  // A chip without bad blocks: the image's first bytes, then FF.
  EXPECT_EQ(Bytes(answer.For(1), 0, 8), Bytes(image, 0, 8));
  EXPECT_EQ(Bytes(answer.For(1), 8, 520), ByteList(520, 0xFF));
  // Every other page is the image's, for all chips alike.
  const PageAnswer other = PageGet(*bench, 0, 1);
  EXPECT_EQ(other.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(other.For(0), ImagePage(*bench, 0, 1));
}

TEST_F(FsMapTableTest, WordsOfASixteenBitBusFollowTheImagesByteOrder) {
  struct Case {
    bool option;
    ByteList pair;
  } cases[] = {{true, {0x05, 0x00, 0xEC, 0x03}}, {false, {0x00, 0x05, 0x03, 0xEC}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Start({{{5}, {}, {}, {}}}, FsDevice(16), [&](sim::HostConfig& h) { h.image_words_high_byte_first = c.option; });
    EXPECT_EQ(Bytes(PageGet(*bench, 0, 0).For(0), 8, 4), c.pair);
  }
}

TEST_F(FsMapTableTest, BadBlockZeroIsReportedAgainAndStillGetsItsMap) {
  Start({{{}, {0, 3}, {}, {}}});
  const std::vector<std::string>& log = bench->Host().EventLog();
  EXPECT_EQ(LinesEqual(log, "Block 0 is bad on Skt3"), 1u);
  EXPECT_EQ(LinesEqual(log, "Block 0 for map table is bad on DUT2."), 1u);
  uint32_t phys[4];
  bench->Scheme()->BlockNumTranslate(0, phys);
  EXPECT_EQ(phys[1], 1004u);
  EXPECT_EQ(Bytes(PageGet(*bench, 0, 0).For(1), 8, 4), (ByteList{0x00, 0x00, 0xEC, 0x03}));
}

TEST(FsMapTableRefusalTest, AnImageBeyondTheUserAreaIsRefused) {
  for (const uint32_t blocks : {1004u, 1005u}) {
    BenchSetup setup = SetupFor(kId, FsDevice(), {});
    setup.image_blocks = blocks;
    SchemeBench bench(setup);
    EXPECT_EQ(bench.Initialize(), blocks == 1004) << blocks;
    if (blocks == 1005) {
      ASSERT_TRUE(bench.LastAbort());
      EXPECT_EQ(bench.LastAbort()->code, 41u);
    }
  }
}

TEST(FsMapTableRefusalTest, GeometryAndImageSize) {
  Geometry image_larger = FsDevice();
  image_larger.img_blocks = 1025;
  Geometry all_reserve = FsDevice();
  all_reserve.max_bad_blocks = 1024;
  Geometry over = FsDevice();
  over.max_bad_blocks = 2000;
  struct Case {
    Geometry g;
    uint32_t code;
    const char* message;
  } cases[] = {
      {image_larger, ERR_RUNTIME, "Image blks exceed device blks"},
      {all_reserve, ERR_RUNTIME, "UBA start block is in RBA area."},
      {over, ERR_RUNTIME, "RBA area exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const InitAttempt attempt = InitializeOnce(kId, c.g, {});
    EXPECT_EQ(attempt.step, "Initialize");
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, c.code);
    EXPECT_EQ(attempt.abort->message, c.message);
    EXPECT_EQ(attempt.abort->file, "..\\BBMgr_FS");
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
}

}  // namespace
}  // namespace bbm_test
