// "Skip_MX31": the body skipped from block 0, the boot descriptor's copies in each chip's
// top four good blocks, the reserve between them left out.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "ecc/Hamming.h"
#include "schemes/bbt/BBMgr_Skip_MX31.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 134;
constexpr uint32_t kPage = 2112;
constexpr uint32_t kSource = 60;  // the image's block n - 4

DescriptorFields Fields() {
  DescriptorFields f;
  f.block = 0xDEAD;
  f.words.fill(0xFF);
  f.words[0] = f.words[2] = f.words[3] = f.words[4] = 0;
  f.blocks = {5, 5, 62, 56, 1000};
  return f;
}

class SkipMx31Test : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, const DescriptorFields& fields = Fields()) {
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = Imx2K(16);
    setup.image = DescriptorImage(setup.geometry, {kSource}, 16, fields);
    setup.bad = std::move(bad);
    setup.configure_host = [](sim::HostConfig& c) { c.selection[1].clear(); };  // every block selected
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // DUT d's page of a top block, as the engine is handed it.
  const uint8_t* Copy(uint32_t dut, uint32_t block, uint32_t page) {
    const PageAnswer answer = PageGet(*bench, block, page);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    return answer.For(dut);
  }
  std::optional<SchemeBench> bench;
};

uint32_t EntryBlock(const uint8_t* page, uint32_t n) {
  const uint32_t at = 104 + 48 * n;
  return Le32(page, at < 512 ? at : at + 16);
}

TEST_F(SkipMx31Test, ACleanChipGetsTheCopiesInItsLastFourBlocks) {
  Start({});
  for (uint32_t b = 60; b < 64; ++b) EXPECT_EQ(Translate(*bench, b), (std::array<uint32_t, 4>{b, b, b, b}));
  const uint8_t* copy = Copy(2, 60, 0);
  EXPECT_EQ(Le32(copy, 52), 54u);  // the block after the body: 64 - 6 - 4
  EXPECT_EQ(Le32(copy, 68), 0u);
  EXPECT_EQ(EntryBlock(copy, 2), 62u);
  EXPECT_EQ(EntryBlock(copy, 4), 1000u);  // no block of the device: kept

  // The copy is the image's first eight pages, the codes of their first twelve sectors
  // computed again; every top block carries the same copy.
  std::vector<uint8_t> expected(ImagePage(*bench, kSource, 0), ImagePage(*bench, kSource, 0) + 8 * kPage);
  std::memcpy(expected.data() + 52, copy + 52, 4);
  std::memcpy(expected.data() + 68, copy + 68, 4);
  for (uint32_t s = 0; s < 12; ++s) {
    uint8_t* sector = expected.data() + 528 * s;
    const uint32_t main = make_ecc_512byte(sector);
    const uint32_t spare = make_ecc_3byte(sector + 512);
    const uint8_t code[5] = {static_cast<uint8_t>(main), static_cast<uint8_t>(main >> 8),
                             static_cast<uint8_t>(main >> 16), static_cast<uint8_t>(spare),
                             static_cast<uint8_t>(spare >> 8)};
    std::memcpy(sector + 518, code, 5);
  }
  for (uint32_t block = 60; block < 64; ++block)
    for (uint32_t p = 0; p < 8; ++p)
      EXPECT_EQ(Bytes(Copy(2, block, p), 0, kPage), Bytes(expected.data(), p * kPage, kPage))
          << "block " << block << " page " << p;

  // From page 8 on, the top blocks carry the image.
  const PageAnswer page8 = PageGet(*bench, 61, 8);
  EXPECT_EQ(page8.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(page8.For(0), ImagePage(*bench, 61, 8));
}

TEST_F(SkipMx31Test, BadBlocksMoveTheCopiesAndTheirChipsBlockNumbers) {
  Start({{{2, 10}, {63}, {}, {}}});
  EXPECT_EQ(Translate(*bench, 63), (std::array<uint32_t, 4>{63, 62, 63, 63}));
  EXPECT_EQ(Translate(*bench, 60), (std::array<uint32_t, 4>{60, 59, 60, 60}));
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{6, 5, 5, 5}));

  const uint8_t* dut0 = Copy(0, 60, 0);
  EXPECT_EQ(Le32(dut0, 52), 56u);
  EXPECT_EQ(Le32(dut0, 68), 2u);
  EXPECT_EQ(EntryBlock(dut0, 0), 6u);
  EXPECT_EQ(EntryBlock(dut0, 1), 5u);  // unused (0xFF): the image's number
  EXPECT_EQ(EntryBlock(dut0, 3), 58u);
  const uint8_t* dut1 = Copy(1, 60, 0);
  EXPECT_EQ(Le32(dut1, 52), 54u);
  EXPECT_EQ(Le32(dut1, 68), 1u);
  EXPECT_EQ(EntryBlock(dut1, 2), 61u);  // block 62 is the second top block, now in 61
  EXPECT_EQ(Le32(Copy(3, 60, 0), 68), 0u);
}

TEST_F(SkipMx31Test, EachPowerUpPatchesFreshCopiesOfTheSource) {
  Start({{{2}, {}, {}, {}}});
  BadBlockMgr* s = bench->Scheme();
  ASSERT_FALSE(bench->Host()
                   .RunOperation(sim::kHostOpNone,
                                 [&] {
                                   s->NewDevicesNotify();
                                   s->ReportBadBlock(0x01, 3);
                                   s->ReportBadBlock(0x01, 4);
                                   EXPECT_FALSE(s->BadBlocksReadNotify());
                                 })
                   .failed);
  const uint8_t* copy = Copy(0, 60, 0);
  EXPECT_EQ(Le32(copy, 68), 2u);
  EXPECT_EQ(EntryBlock(copy, 0), 7u);  // 5 past 3 and 4, not past 2 as before
}

TEST_F(SkipMx31Test, TheReserveBetweenBodyAndCopiesIsLeftOut) {
  Start({});
  for (uint32_t b = 0; b < 64; ++b) EXPECT_EQ(bench->Host().Selected(1, b), b < 54 || b >= 60) << b;
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), 64u);
  EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), 64u);
  EXPECT_EQ(Translate(*bench, 58)[0], 0xFFFFFFFFu);
}

TEST(SkipMx31Refusals, SettingsGeometriesAndTheImage) {
  const Geometry g = Imx2K(16);
  const auto image = [](DescriptorFields f, uint32_t work_space) {
    return [f, work_space](sim::HostConfig& c) {
      c.image = DescriptorImage(Imx2K(16), {kSource}, 16, f);
      c.work_space_bytes = work_space;
    };
  };
  DescriptorFields unsigned_fields = Fields();
  unsigned_fields.signature = false;
  Geometry small = g;
  small.main_words = 512, small.spare_words = 16;
  const Geometry x16 = Wide(g);
  Geometry tiny = g;
  tiny.dev_blocks = tiny.img_blocks = 9;
  ExpectRefusals(
      kId,
      {
          {"no signature", g, {}, image(unsigned_fields, 84480), "Initialize", ERR_ADDRESS, nullptr},
          {"work space one byte short",
           g,
           {},
           image(Fields(), 84479),
           "Initialize",
           ERR_WORKSPACE,
           "Work Space not large enough, check Database !!!"},
          {"small pages", small, {}, image(Fields(), 84480), "Initialize", ERR_RUNTIME, "Not supported NAND GEOMETRY "},
          {"fewer blocks than the budget and the copies",
           tiny,
           {},
           image(Fields(), 84480),
           "Initialize",
           ERR_RUNTIME,
           "Not supported NAND GEOMETRY "},
          {"marker offset 1 on a 1024-word page",
           x16,
           {{"Bad Block Marker Offset", 1}},
           image(Fields(), 84480),
           "Construct",
           ERR_RUNTIME,
           "Invalid setting for \"BB Marker Offset\""},
      },
      {"clean", g, {{"Bad Block Marker Offset", 1}}, image(Fields(), 84480), "", 0, nullptr},
      {"BBMgr_Skip_MX31: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"});
}

TEST(SkipMx31Marks, Offset1MovesTheMarksOnA2048WordPage) {
  sim::HostConfig config;
  config.values = {{"Bad Block Marker Offset", 1}};
  BenchHost host(config);
  BadBlockMgr::BB_SCHEME_PARAMS params = Imx2K(16).Params(&host.Host());
  BadBlockMgr* s = nullptr;
  ASSERT_FALSE(host.Host().RunOperation(sim::kHostOpNone, [&] { s = BBMgr_Skip_MX31::Construct(&params); }).failed);
  EXPECT_EQ(s->GetBadBlockMarkOffset(), 48u);
  s->DeleteObj();
}

}  // namespace
}  // namespace bbm_test
