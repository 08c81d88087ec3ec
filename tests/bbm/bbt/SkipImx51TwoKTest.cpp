// "Skip_iMX51_2Kpage": Skip over the whole device, the partition settings deciding which
// blocks are programmed, and each chip's table pair in its top two good blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "schemes/bbt/BBMgr_Skip_iMX51_2Kpage.h"
#include "schemes/bbt/Imx51Bch.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 197;
constexpr uint32_t kPage = 2112;

struct Partition {
  uint32_t start, end, length;  // bytes of the image's main data
};

std::map<std::string, uint32_t> Settings(const std::vector<Partition>& parts) {
  std::map<std::string, uint32_t> s{{"SMP Partition Number", static_cast<uint32_t>(parts.size())}};
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string p = "SMP Partition " + std::to_string(i + 1);
    s[p + " Start"] = parts[i].start;
    s[p + " End"] = parts[i].end;
    s[p + " Length"] = parts[i].length;
  }
  return s;
}

// The whole device as one partition whose data leave room for the budget and the tables.
std::map<std::string, uint32_t> WholeDevice(const Geometry& g) {
  const uint32_t block = g.pages_per_block * 2048;
  return Settings({{0, g.dev_blocks * block - 1, (g.dev_blocks - g.max_bad_blocks - 2) * block}});
}

class SkipImx51TwoKTest : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, const Geometry& g = Imx2K(4)) {
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = g;
    setup.settings = WholeDevice(g);
    setup.bad = std::move(bad);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  const uint8_t* Table(uint32_t dut, uint32_t block) {
    const PageAnswer answer = PageGet(*bench, block, 0);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    return answer.For(dut);
  }
  std::optional<SchemeBench> bench;
};

std::vector<uint8_t> Code(const uint8_t* page) {
  std::vector<uint8_t> code(8);
  ECC_Skip_iMX51_8BYTE(page, code.data());
  return code;
}

TEST_F(SkipImx51TwoKTest, EachChipsTablesNameItsBadBlocks) {
  Start({{{}, {4, 5, 6}, {}, {}}});
  struct Case {
    uint32_t block;
    std::vector<uint8_t> descriptor;
    std::vector<uint8_t> clean_code;
  } cases[] = {
      {62, {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF}, {0x25, 0x50, 0x13, 0xAD, 0x3D, 0x2D, 0xFF, 0x4F}},
      {63, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF}, {0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const uint8_t* clean = Table(0, c.block);
    EXPECT_EQ(Bytes(clean, 0, 512), std::vector<uint8_t>(512, 0xFF));
    EXPECT_EQ(Bytes(clean, 512, 8), c.descriptor);
    EXPECT_EQ(Bytes(clean, 520, 8), c.clean_code);
    EXPECT_EQ(Bytes(clean, 528, kPage - 528), std::vector<uint8_t>(kPage - 528, 0xFF));

    const uint8_t* bad = Table(1, c.block);
    std::vector<uint8_t> map(512, 0xFF);
    map[1] = 0xC0;
    EXPECT_EQ(Bytes(bad, 0, 512), map);
    EXPECT_EQ(Bytes(bad, 512, 8), c.descriptor);
    EXPECT_EQ(Bytes(bad, 520, 8), Code(bad));
    EXPECT_NE(Bytes(bad, 520, 8), c.clean_code);
  }
  // Later pages of the table blocks are the image's.
  const PageAnswer page1 = PageGet(*bench, 63, 1);
  EXPECT_EQ(page1.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(page1.For(0), ImagePage(*bench, 63, 1));
}

TEST_F(SkipImx51TwoKTest, TheTablesSitOnEachChipsTopGoodBlocks) {
  Start({{{}, {}, {63}, {1}}});
  EXPECT_EQ(Translate(*bench, 63), (std::array<uint32_t, 4>{63, 63, 62, 63}));
  EXPECT_EQ(Translate(*bench, 62), (std::array<uint32_t, 4>{62, 62, 61, 62}));
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{5, 5, 5, 6}));
  EXPECT_EQ(Translate(*bench, 58)[0], 0xFFFFFFFFu);
  EXPECT_EQ(Table(2, 63)[15], 0x3F);
}

TEST_F(SkipImx51TwoKTest, ANewPowerUpBuildsTheTablesAfresh) {
  Start({{{4}, {}, {}, {}}});
  BadBlockMgr* s = bench->Scheme();
  ASSERT_FALSE(bench->Host()
                   .RunOperation(sim::kHostOpNone,
                                 [&] {
                                   s->NewDevicesNotify();
                                   s->ReportBadBlock(0x01, 9);
                                   EXPECT_FALSE(s->BadBlocksReadNotify());
                                 })
                   .failed);
  const uint8_t* table = Table(0, 63);
  EXPECT_EQ(table[1], 0xFF);  // block 4 belonged to the chip before
  EXPECT_EQ(table[2], 0xF3);
}

TEST(SkipImx51TwoKSelection, ThePartitionsDecideWhatIsProgrammed) {
  const uint32_t kBlock4 = 4 * 2048;
  struct Case {
    const char* what;
    uint32_t pages_per_block;
    std::vector<Partition> parts;
    bool host;                                            // the host's selection at the start
    std::vector<std::pair<uint32_t, uint32_t>> selected;  // ranges [first, last]
  } cases[] = {
      {"one partition of two data blocks", 64, {{0, 0x3FFFFF, 200000}}, false, {{0, 1}, {62, 63}}},
      {"one partition of two data blocks, all selected before", 64, {{0, 0x3FFFFF, 200000}}, true, {{0, 1}, {62, 63}}},
      {"a gap between partitions keeps the host's choice",
       4,
       {{0, 10 * kBlock4 - 1, 5 * kBlock4}, {20 * kBlock4, 30 * kBlock4 - 1, 3 * kBlock4}},
       true,
       {{0, 4}, {10, 22}, {62, 63}}},
      {"an end of all ones withdraws nothing",
       4,
       {{0, 0xFFFFFFFF, 2 * kBlock4}, {10 * kBlock4, 20 * kBlock4 - 1, 2 * kBlock4}},
       true,
       {{0, 11}, {62, 63}}},
      {"no block between the body and the tables",
       4,
       {{0, 64 * kBlock4 - 1, 64 * kBlock4}},
       false,
       {{0, 57}, {62, 63}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = Imx2K(c.pages_per_block);
    setup.image_blocks = 1;
    setup.settings = Settings(c.parts);
    setup.configure_host = [&c](sim::HostConfig& config) { config.selection[1].assign(64, c.host); };
    SchemeBench bench(setup);
    ASSERT_TRUE(bench.Initialize());
    for (uint32_t b = 0; b < 64; ++b) {
      bool expected = false;
      for (auto [first, last] : c.selected) expected = expected || (first <= b && b <= last);
      EXPECT_EQ(bench.Host().Selected(1, b), expected) << b;
    }
  }
}

TEST(SkipImx51TwoKRefusals, SettingsAndGeometries) {
  const Geometry g = Imx2K(4);
  const std::map<std::string, uint32_t> whole = WholeDevice(g);
  std::map<std::string, uint32_t> no_number = whole;
  no_number.erase("SMP Partition Number");
  std::map<std::string, uint32_t> no_end = whole;
  no_end.erase("SMP Partition 1 End");
  std::map<std::string, uint32_t> too_many = whole;
  too_many["SMP Partition Number"] = 17;
  Geometry small = g;
  small.main_words = 512, small.spare_words = 16;
  Geometry large = g;
  large.dev_blocks = large.img_blocks = 2049;
  Geometry tiny = g;
  tiny.dev_blocks = tiny.img_blocks = 7;
  ExpectRefusals(
      kId,
      {
          {"no partition number",
           g,
           no_number,
           {},
           "Initialize",
           ERR_RUNTIME,
           "Missing parameter: SMP Partition Number"},
          {"no end of partition 1", g, no_end, {}, "Initialize", ERR_RUNTIME, "Missing parameter: SMP Partition 1 End"},
          {"seventeen partitions",
           g,
           too_many,
           {},
           "Initialize",
           ERR_RUNTIME,
           "Invalid partition setting: SMP Partition Number"},
          {"an end past the device",
           g,
           Settings({{0, 65 * 8192 - 1, 8192}}),
           {},
           "Initialize",
           ERR_RUNTIME,
           "Partition End Address exceeds device size."},
          {"a 512-byte page", small, whole, {}, "Initialize", ERR_ADDRESS, nullptr},
          {"more blocks than sector 0 maps",
           large,
           WholeDevice(large),
           {},
           "Initialize",
           ERR_RUNTIME,
           "Not supported NAND GEOMETRY "},
          {"fewer blocks than the budget and the tables",
           tiny,
           Settings({}),
           {},
           "Initialize",
           ERR_RUNTIME,
           "Not supported NAND GEOMETRY "},
          {"the tables refused", g, whole, [](sim::HostConfig& c) { c.mem_fail_above_bytes = 4096; }, "Initialize",
           ERR_RUNTIME, "No Enough memory allocated\n"},
      },
      {"clean", g, whole, {}, "", 0, nullptr},
      {"BBMgr_Skip_iMX51_2Kpage: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"});

  std::map<std::string, uint32_t> marked = whole;
  marked["Bad Block Marker Offset"] = 5;
  marked["Bad block handling type"] = kId;
  sim::HostConfig config;
  config.values = marked;
  BenchHost host(config);
  BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&host.Host());
  BadBlockMgr* s = nullptr;
  ASSERT_FALSE(host.Host()
                   .RunOperation(sim::kHostOpNone,
                                 [&] {
                                   s = BadBlockMgr::Construct(&params, nullptr);
                                   s->Initialize();
                                 })
                   .failed);
  EXPECT_EQ(s->GetBadBlockMarkOffset(), 5u);
  EXPECT_FALSE(s->HasSpecialBBmark());
  s->DeleteObj();
  EXPECT_TRUE(host.Host().Memory().Live().empty());
}

}  // namespace
}  // namespace bbm_test
