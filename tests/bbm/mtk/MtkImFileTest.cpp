// Scheme 232 on a small IM file: each socket's placement of the boot, code and FS images,
// the control, mapping and region pages rebuilt per socket with their sector code, the
// dummy block's remark page, the page-check scan's verdicts and the file's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ErrorCodes.h"
#include "ImFile.h"
#include "MtkTestSupport.h"
#include "SchemeFixture.h"
#include "schemes/mtk/BBMgr_MTK_JVR_V310.h"
#include "schemes/mtk/MTK4BitBCH.h"

namespace bbm_test {
namespace {

// An image page patched, interleaved and coded as the scheme builds it.
std::vector<uint8_t> Built(const ImFile& f, std::vector<uint8_t> page) {
  const uint32_t m = f.g.bus_width / 8 * f.g.main_words;
  std::vector<uint8_t> out(page.size());
  for (uint32_t i = 0; i < page.size() / 528; ++i) {
    std::memcpy(out.data() + 528 * i, page.data() + 512 * i, 512);
    std::memcpy(out.data() + 528 * i + 512, page.data() + m + 16 * i, 16);
    make_ecc_512_4bit_v31(out.data() + 528 * i);
  }
  return out;
}

std::vector<uint8_t> ImagePage(const ImFile& f, uint32_t block, uint32_t page) {
  const auto first = f.image.begin() + f.Offset(block, page);
  return {first, first + f.PageBytes()};
}

void Put32(std::vector<uint8_t>& page, uint32_t at, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) page[at + i] = static_cast<uint8_t>(v >> 8 * i);
}

class MtkImFileTest : public testing::Test {
 protected:
  void SetUp() override {
    BenchSetup s = file_.Setup();
    s.bad = {{{}, {3}, {30}, {}}};
    bench_ = std::make_unique<SchemeBench>(s);
    RunClean(*bench_);
  }
  ImFile file_;
  std::unique_ptr<SchemeBench> bench_;
};

TEST_F(MtkImFileTest, EachSocketsPlacement) {
  const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> expected = {
      {0, {63, 63, 63, 63}}, {1, {0, 0, 0, 0}},     {2, {1, 1, 1, 1}},     {3, {2, 2, 2, 2}},
      {4, {3, 5, 3, 3}},     {5, {4, 4, 4, 4}},     {8, {7, 7, 7, 7}},     {10, {9, 9, 9, 9}},
      {12, {11, 11, 11, 11}}, {17, {41, 41, 41, 41}}, {18, {40, 40, 40, 40}}, {19, {30, 30, 38, 30}}};
  for (const auto& [logical, phys] : expected) EXPECT_EQ(Translated(*bench_, logical), phys) << logical;
  for (const uint32_t off : {6u, 13u, 16u, 20u}) EXPECT_FALSE(bench_->Host().Selected(1, off)) << off;
}

TEST_F(MtkImFileTest, ControlPagesCarryEachSocketsValues) {
  std::vector<uint8_t> brlyt = ImagePage(file_, 1, 1);
  Put32(brlyt, 12, 8), Put32(brlyt, 16, 12), Put32(brlyt, 28, 8), Put32(brlyt, 32, 12);
  EXPECT_EQ(ChipPage(*bench_, 0, 0, 1), Built(file_, brlyt));
  EXPECT_EQ(ChipPage(*bench_, 0, 0, 0), file_.Interleaved(1, 0)) << "the boot block's page 0 is the image's";
  std::vector<uint8_t> cbr = ImagePage(file_, 4, 0);
  Put32(cbr, 64, 3);
  EXPECT_EQ(ChipPage(*bench_, 1, 5, 0), Built(file_, cbr)) << "on DUT 1 logical block 4 moved to 5";
  std::vector<uint8_t> list = ImagePage(file_, 4, 2);
  for (const auto& [at, v] : std::vector<std::pair<uint32_t, uint32_t>>{{20, 2}, {24, 3}, {28, 6}, {52, 28}, {56, 39}, {68, 40}, {72, 47}})
    Put32(list, at, v);
  EXPECT_EQ(ChipPage(*bench_, 0, 3, 2), Built(file_, list));
  std::vector<uint8_t> space = ImagePage(file_, 4, 3);
  for (const auto& [w, v] : std::vector<std::pair<uint32_t, uint32_t>>{{2, 7}, {3, 9}, {4, 9}, {5, 10}, {6, 11}, {7, 11},
                                                                       {32, ~0u}, {33, ~0u}, {34, ~0u}, {35, ~0u}})
    Put32(space, 4 * w, v);
  uint32_t sum = 0;
  for (uint32_t w = 0; w < 67; ++w) sum += Le32(space, 4 * w);
  Put32(space, 268, sum);
  EXPECT_EQ(ChipPage(*bench_, 0, 3, 3), Built(file_, space));
  // Mapping table of code image 1: the virtual indexes of its blocks after the first.
  std::vector<uint8_t> map = ImagePage(file_, 8, 0);
  Put32(map, 0, 8), Put32(map, 4, 9), Put32(map, 8, 10);
  EXPECT_EQ(ChipPage(*bench_, 0, 7, 0), Built(file_, map));
  EXPECT_EQ(ChipPage(*bench_, 0, 7, 1), file_.Interleaved(8, 1));
}

TEST_F(MtkImFileTest, AReplacedSpareEntryPatchesThatSocketsRegionData) {
  std::vector<uint8_t> first = ImagePage(file_, 17, 0);
  first[0] = 4, first[1] = 0;  // reserve index 8 / 2 slots
  EXPECT_EQ(ChipPage(*bench_, 2, 41, 0), Built(file_, first));
  std::vector<uint8_t> last = ImagePage(file_, 18, 3);
  last[2034] = 5, last[2035] = 0;  // data byte 16384 - 16 + 2 for slot 1: page 7, byte 2034
  EXPECT_EQ(ChipPage(*bench_, 2, 40, 3), Built(file_, last));
  EXPECT_EQ(ChipPage(*bench_, 0, 41, 0), file_.Interleaved(17, 0)) << "no replacement on DUT 0";
}

TEST_F(MtkImFileTest, TheDummyBlockCarriesTheRemarkPage) {
  std::vector<uint8_t> remark(file_.PageBytes(), 0xFF);
  std::memcpy(remark.data(), "REMARKED BLOCK", 14);
  remark[512] = 0x34, remark[513] = 0x12;
  EXPECT_EQ(ChipPage(*bench_, 0, 63, 0), remark);
  EXPECT_EQ(ChipPage(*bench_, 3, 63, 1), std::vector<uint8_t>(file_.PageBytes(), 0xFF));
}

struct ImRefusal {
  const char* name;
  std::function<void(ImFile&)> change;
  const char* message;
};

class MtkImFileRefusalTest : public testing::TestWithParam<ImRefusal> {};

TEST_P(MtkImFileRefusalTest, InitializeRefuses) {
  ImFile f;
  GetParam().change(f);
  SchemeBench bench(f.Setup());
  EXPECT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench.LastAbort()->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    ImFile, MtkImFileRefusalTest,
    testing::Values(ImRefusal{"ecc_version", [](ImFile& f) { f.Put(12, 0x500u | 2u << 16); }, "IM File is not supported"},
                    ImRefusal{"block_size", [](ImFile& f) { f.Put(0, 2048u | 16u << 16); }, "IM File is unmatch with device"},
                    ImRefusal{"dummy_block_in_an_image", [](ImFile& f) { f.Put(f.Offset(0, 1), 0); },
                              "DummyBlk shouldn't be programmed!"},
                    ImRefusal{"b_image_not_last", [](ImFile& f) { f.Put(f.Offset(0, 1, 64 + 16 + 8), 0x80); },
                              "B-Image is not the last code image"},
                    ImRefusal{"u_image_without_b_image", [](ImFile& f) { f.Put(f.Offset(0, 1, 64 + 16 + 8), 0x10); },
                              "U-Image is not the last code image"},
                    ImRefusal{"no_boot_images", [](ImFile& f) { f.Put(44, 0u | 4u << 16); },
                              "Invalid parameter for GetImageData.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class MtkImFileScanTest : public SchemeTest {
 protected:
  BBMgr_MTK_JVR_V310* Scheme(const ImFile& f) {
    sim::HostConfig config;
    config.image = f.image;
    Start(config);
    return Ready<BBMgr_MTK_JVR_V310>(f.g);
  }
  // The two checks of one block as the scan reports them (bit d: DUT d's indicator differed).
  void Checked(BBMgr_MTK_JVR_V310* s, uint32_t block, uint8_t differs0, uint8_t differs1) {
    for (int index = 0; index < 2; ++index) {
      std::vector<uint16_t> results(s->m_page_sz_bytes, 0);
      results[512] = results[513] = index == 0 ? differs0 : differs1;
      ASSERT_FALSE(Raised([&] { s->BB_MarkAnalyzePageResult(index, static_cast<int>(block), results.data()); }));
    }
  }
};

TEST_F(MtkImFileScanTest, ReMarkedChipsGiveTheirTableFreshOnesDoNot) {
  ImFile f;
  BBMgr_MTK_JVR_V310* s = Scheme(f);
  ASSERT_NE(s, nullptr);
  int page = -1;
  std::vector<uint16_t> values(s->m_page_sz_bytes, 0), masks(s->m_page_sz_bytes, 0);
  ASSERT_FALSE(Raised([&] { s->BB_MarkQueryPage(1, 5, page, values.data(), masks.data()); }));
  EXPECT_EQ(page, 0);
  EXPECT_EQ(values[512], 0x34u);
  EXPECT_EQ(values[513], 0x12u);
  EXPECT_EQ(masks[512], 0xFF00u);
  // Every chip: the last block is the dummy's remark page, block 7 is bad.
  for (uint32_t b = 0; b < 64; ++b) Checked(s, b, b == 63 || b == 7 ? 0x0F : 0x00, b == 7 ? 0x0F : 0x00);
  std::vector<uint8_t> table(64, 0xAA);
  int answer = 0;
  ASSERT_FALSE(Raised([&] { answer = s->BB_GetBadBlockInfo(table.data()); }));
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(table[7], 0x0F);
  EXPECT_EQ(table[63], 0x00) << "the remark page is no bad block";
  // DUT 1 fresh (its last block reads 0xFFFF): no table, the re-marked ones reported.
  Checked(s, 63, 0x0D, 0x00);
  std::fill(table.begin(), table.end(), 0xAA);
  ASSERT_FALSE(Raised([&] { answer = s->BB_GetBadBlockInfo(table.data()); }));
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(table[7], 0xAA);
  ASSERT_FALSE(Host().FailReports().empty());
  EXPECT_EQ(Host().FailReports().back().mask, 0x0D);
}

}  // namespace
}  // namespace bbm_test
