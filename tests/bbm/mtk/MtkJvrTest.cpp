// Scheme 178 on small images: the code partitions placed per socket in the three feature
// modes, the control pages rebuilt with each socket's blocks, the FDM 4 regions with their
// pattern pages and the FDM 5.0 region with its replacement records, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ErrorCodes.h"
#include "MtkTestSupport.h"
#include "schemes/mtk/BBMgr_MTK_JVR.h"
#include "schemes/mtk/BBMgr_MTK_JVR_V306.h"
#include "schemes/mtk/MTKSpareECC.h"

namespace bbm_test {
namespace {

std::set<uint32_t> Bad(const BenchSetup& s, uint32_t d) { return {s.bad[d].begin(), s.bad[d].end()}; }

std::vector<uint8_t> Spared(const Geometry& g, std::vector<uint8_t> page, bool alternate, uint32_t value) {
  return WithSpare(g, MTK_SPARE_FAMILY_B, std::move(page), alternate, value);
}

class MtkJvrFdm4Test : public testing::Test {
 protected:
  void Run(const JvrCase& c, const std::array<std::vector<uint32_t>, 4>& bad) {
    image_ = std::make_unique<MtkImage>(c.g, 32);
    BenchSetup s = c.Setup(*image_);
    s.bad = bad;
    bench_ = std::make_unique<SchemeBench>(s);
    RunClean(*bench_);
  }
  std::unique_ptr<MtkImage> image_;
  std::unique_ptr<SchemeBench> bench_;
};

const std::array<std::vector<uint32_t>, 4> kBad = {{{}, {3, 40}, {1, 32}, {6, 7, 100}}};

TEST_F(MtkJvrFdm4Test, Mode3PlacesSkipsAndRebuildsTheListPages) {
  JvrCase c;
  Run(c, kBad);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(bench_->Setup(), d);
    const auto phys = [&](uint32_t l) { return NthGood(bad, 0, l); };
    for (uint32_t l = 0; l < 12; ++l) EXPECT_EQ(Translated(*bench_, l)[d], phys(l)) << "DUT " << d << " logical " << l;
    // Boot header: r = 1 is the only block of partition 0 after its first.
    const std::vector<uint8_t> boot = ChipPage(*bench_, d, phys(0), 0);
    for (uint32_t rec = 0; rec < 8; ++rec) {
      EXPECT_EQ(Le16(boot, 64 * rec + 50), phys(1)) << rec;
      for (uint32_t r = 2; r <= 6; ++r) EXPECT_EQ(Le16(boot, 64 * rec + 48 + 2 * r), 0u) << rec << " " << r;
    }
    // List page: last page of partition 1's first block.
    std::vector<uint8_t> list = image_->PageCopy(2, kPages - 1);
    const std::vector<uint8_t> chip = ChipPage(*bench_, d, phys(2), kPages - 1);
    EXPECT_EQ(Le32(chip, 8), phys(9)) << "record 0 takes partition 3's block (attribute bit 3)";
    EXPECT_EQ(std::string(chip.begin() + 12, chip.begin() + 16), "ENFB");
    EXPECT_EQ(Le32(chip, 24), phys(5));
    EXPECT_EQ(std::string(chip.begin() + 28, chip.begin() + 32), "ENFB");
    EXPECT_EQ(Le32(chip, 40), phys(9));
    EXPECT_EQ(std::string(chip.begin() + 44, chip.begin() + 48), "RESB");
    for (uint32_t k = 3; k < 10; ++k) {
      EXPECT_EQ(Le32(chip, 16 * k + 8), 0u) << k;
      EXPECT_TRUE(std::equal(chip.begin() + 16 * k + 12, chip.begin() + 16 * k + 16, list.begin() + 16 * k + 12)) << k;
    }
    for (uint32_t k = 0; k < 10; ++k)
      EXPECT_TRUE(std::equal(chip.begin() + 16 * k, chip.begin() + 16 * k + 8, list.begin() + 16 * k)) << k;
    EXPECT_EQ(Le32(chip, 160), 3u);
    // Rebuild the expected page from the image and compare whole, spare included.
    for (uint32_t k = 0; k < 10; ++k) std::memcpy(list.data() + 16 * k + 8, chip.data() + 16 * k + 8, 8);
    std::memcpy(list.data() + 160, chip.data() + 160, 4);
    EXPECT_EQ(chip, Spared(c.g, list, false, 0));
    // Block list of partition 2: its relative blocks 1..4, the last the block after it.
    const std::vector<uint8_t> bl = ChipPage(*bench_, d, phys(5), 0);
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Le32(bl, 4 * e), phys(6 + e)) << e;
    EXPECT_EQ(ChipPage(*bench_, d, phys(5), 1), image_->PageCopy(5, 1)) << "page 1 covers nothing";
    EXPECT_EQ(ChipPage(*bench_, d, phys(9), 0), image_->PageCopy(9, 0)) << "no block list without bit 0";
  }
}

TEST_F(MtkJvrFdm4Test, RegionPatternAndDataFollowEachSocketsBadBlocks) {
  JvrCase c;
  Run(c, kBad);
  const std::vector<uint8_t> pattern = image_->PageCopy(kTableBlock, 0);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(bench_->Setup(), d);
    const uint32_t in_region = static_cast<uint32_t>(std::count_if(bad.begin(), bad.end(), [](uint32_t b) { return b >= 32 && b < 288; }));
    const uint32_t home = NthGood(bad, 32, 0);
    EXPECT_EQ(Translated(*bench_, 26)[d], home) << "pattern block, DUT " << d;
    for (uint32_t j = 0; j < 10; ++j) EXPECT_EQ(Translated(*bench_, 16 + j)[d], NthGood(bad, 32, 1 + j)) << d << " " << j;
    std::vector<uint8_t> expected = pattern;
    for (const uint32_t at : {64u, 320u})
      for (uint32_t i = 0; i < 4; ++i) expected[at + i] = static_cast<uint8_t>((12 + in_region) >> 8 * i);
    EXPECT_EQ(ChipPage(*bench_, d, home, 0), Spared(c.g, expected, true, 12 + in_region)) << d;
    EXPECT_EQ(ChipPage(*bench_, d, home, 1), image_->PageCopy(26, 1));
  }
  // Blocks past the pattern block and between the last partition and the area stay blank.
  for (const uint32_t l : {12u, 15u, 27u}) EXPECT_FALSE(bench_->Host().Selected(1, l)) << l;
}

TEST_F(MtkJvrFdm4Test, Mode2WritesTheFotaPagesAndBudgetsPartitions) {
  JvrCase c;
  c.feature = 2;
  c.parts[2].max = 6;  // partition 3 starts six blocks after partition 2
  Run(c, kBad);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(bench_->Setup(), d);
    std::vector<uint32_t> phys(12);
    for (uint32_t l = 0; l < 5; ++l) phys[l] = NthGood(bad, 0, l);
    uint32_t p = phys[4] + 1;
    for (uint32_t l = 5; l < 9; ++l, ++p) {
      while (bad.count(p)) ++p;
      phys[l] = p;
    }
    p = phys[5] + 6;
    for (uint32_t l = 9; l < 12; ++l, ++p) {
      while (bad.count(p)) ++p;
      phys[l] = p;
    }
    for (uint32_t l = 0; l < 12; ++l) EXPECT_EQ(Translated(*bench_, l)[d], phys[l]) << d << " " << l;
    const std::vector<uint8_t> header = ChipPage(*bench_, d, phys[2], 0);
    std::vector<uint8_t> expected = image_->PageCopy(2, 0);
    std::memcpy(expected.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31);
    EXPECT_EQ(header, expected) << "header with the image's spare";
    const std::vector<uint8_t> space = ChipPage(*bench_, d, phys[2], 1);
    EXPECT_EQ(Le32(space, 4), 2u);
    EXPECT_EQ((std::vector<uint32_t>{Le32(space, 8), Le32(space, 12), Le32(space, 16)}),
              (std::vector<uint32_t>{phys[5], phys[8], phys[5] + 5}));
    EXPECT_EQ((std::vector<uint32_t>{Le32(space, 20), Le32(space, 24), Le32(space, 28)}),
              (std::vector<uint32_t>{phys[9], phys[11], phys[11]}));
    for (uint32_t at = 32; at < 128; ++at) EXPECT_EQ(space[at], 0) << at;
    for (uint32_t at = 128; at < 144; ++at) EXPECT_EQ(space[at], 0xFF) << at;
    for (uint32_t at = 144; at < 268; ++at) EXPECT_EQ(space[at], 0) << at;
    uint32_t sum = 0;
    for (uint32_t w = 0; w < 67; ++w) sum += Le32(space, 4 * w);
    EXPECT_EQ(Le32(space, 268), sum);
    EXPECT_TRUE(std::equal(space.begin(), space.begin() + 4, image_->PageCopy(2, 1).begin()));
    const std::vector<uint8_t> list = ChipPage(*bench_, d, phys[2], 2);
    EXPECT_EQ(Le32(list, 8), phys[9]) << "record 0 copies partition 3";
    EXPECT_EQ(Le32(list, 24), phys[9]);
    EXPECT_EQ(Le32(list, 160), 2u);
  }
}

// FDM 5.0 in feature mode 1: code partitions from the image's block table, the FOTA block
// in partition 2, an ex-header in block 1, and one file-system region in partition 3
// whose data block 41 is replaced from the reserve of its group.
constexpr uint32_t kFdm5Blocks = 22;

BenchSetup Fdm5Setup(MtkImage& image, uint32_t id, uint32_t p2_attribute) {
  BenchSetup s;
  s.scheme_id = id;
  s.geometry = MtkGeometry(64, kPages);
  const uint32_t table = 14 * kPages * image.MainBytes();
  s.settings = {{"FMD Version", 0x500}, {"Feature set", 1}, {"Map Table Offset", table},
                {"Ex-Header Block", 0x00010001}, {"Ex-Header Addr", 2 * image.MainBytes()},
                {"Max Partitions", 4}};
  const std::vector<Part> parts = {{0, 2, 0, 0}, {2, 3, 0, 0}, {5, 3, p2_attribute, 0}, {16, 6, BBMgr_MTK_JVR::ATTR_FS_FIRST, 0}};
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string p = "MTK Partition ";
    p += std::to_string(i);
    s.settings[p + " Start"] = parts[i].start;
    s.settings[p + " Size"] = parts[i].size;
    s.settings[p + " Attribute"] = parts[i].attribute;
  }
  image.Put32(image.MainOffset(table), 64);
  for (uint32_t k = 0; k < 64; ++k) image.Put32(image.MainOffset(table + 4 + 4 * k), k);
  const uint32_t header[12] = {1, 1, 30, 4, 0, 20, 0, 1024, 0, 0, 0, 0};
  const uint32_t region = image.Offset(16, 0);
  for (uint32_t i = 0; i < 12; ++i) image.Put32(region + 4 * i, header[i]);
  for (uint32_t k = 0; k < 30; ++k) {
    const uint32_t entry = k < 4 ? (40 + k) << 8 : k < 20 ? (40 + k) << 8 | 1 : (10 + k) << 8;
    image.Put32(region + 48 + 4 * k, entry);
  }
  s.image = image.Bytes();
  s.bad = {{{}, {3, 41}, {}, {}}};
  return s;
}

class MtkJvrFdm5Test : public testing::Test {
 protected:
  void SetUp() override {
    image_ = std::make_unique<MtkImage>(MtkGeometry(64, kPages), kFdm5Blocks);
    bench_ = std::make_unique<SchemeBench>(Fdm5Setup(*image_, 178, 0));
    RunClean(*bench_);
  }
  std::unique_ptr<MtkImage> image_;
  std::unique_ptr<SchemeBench> bench_;
};

TEST_F(MtkJvrFdm5Test, CodePartitionsTakeTheBlockTableAndTheirPagesTheIndexes) {
  const std::vector<std::vector<uint32_t>> code = {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 4, 5, 6, 7, 8}};
  for (uint32_t d = 0; d < 2; ++d) {
    for (uint32_t l = 0; l < 8; ++l) EXPECT_EQ(Translated(*bench_, l)[d], code[d][l]) << d << " " << l;
    // Ex-header: partition 1's blocks from byte 32, its last block at 72.
    std::vector<uint8_t> ex = ChipPage(*bench_, d, 1, 2);
    const std::vector<uint8_t> image_ex = image_->PageCopy(1, 2);
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(Le32(ex, 32 + 4 * j), code[d][2 + j]) << d << " " << j;
    EXPECT_TRUE(std::equal(ex.begin() + 44, ex.begin() + 72, image_ex.begin() + 44));
    EXPECT_EQ(Le32(ex, 72), code[d][4]);
    uint32_t x = 0;
    for (uint32_t w = 0; w < 32; ++w) x ^= Le32(ex, 4 * w);
    const std::vector<uint8_t> boot = ChipPage(*bench_, d, 0, 0);
    const std::vector<uint8_t> image_boot = image_->PageCopy(0, 0);
    for (uint32_t rec = 0; rec < 8; ++rec) {
      EXPECT_EQ(Le32(boot, 64 * rec + 24), Le32(image_boot, 64 * rec + 24) ^ x) << rec;
      EXPECT_EQ(Le16(boot, 64 * rec + 50), 1u);
    }
    const std::vector<uint8_t> header = ChipPage(*bench_, d, code[d][5], 0);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 31), "MTK_FOTA_SUPER_BLOCK_HEADER_V01");
    const std::vector<uint8_t> space = ChipPage(*bench_, d, code[d][5], 1);
    EXPECT_EQ(Le32(space, 4), 0u);
    EXPECT_EQ(Le32(space, 8), 0u);
    const std::vector<uint8_t> list = ChipPage(*bench_, d, code[d][5], 2);
    EXPECT_EQ(Le32(list, 8), 0u);
    EXPECT_EQ(Le32(list, 160), 1u);
  }
}

TEST_F(MtkJvrFdm5Test, ABadDataBlockIsReplacedAndRecordedInTheMappingTable) {
  EXPECT_FALSE(bench_->Host().Selected(1, 16)) << "the leading block";
  EXPECT_EQ(Translated(*bench_, 17)[0], 39u) << "mapping block: the top entry of group 0";
  EXPECT_EQ(Translated(*bench_, 19)[0], 41u);
  EXPECT_EQ(Translated(*bench_, 19)[1], 30u) << "the first reserve entry of group 0";
  EXPECT_EQ(Translated(*bench_, 20)[1], 42u);
  const Geometry& g = bench_->Setup().geometry;
  for (uint32_t page = 0; page < kPages; ++page) {
    std::vector<uint8_t> expected = image_->PageCopy(17, page);
    const MTKSpareECC spare{MTK_SPARE_FAMILY_B, g.main_words, g.spare_words, 1};
    // The mapping pages' spare: alternate codes, no value in FDM 5.0.
    if (page < 2) spare.SetSpareAreaValues(expected.data(), expected.data() + 512, true, 0, false);
    EXPECT_EQ(ChipPage(*bench_, 0, 39, page), expected) << page;
    std::vector<uint8_t> patched = image_->PageCopy(17, page);
    if (page == 0) patched[2] = 20, patched[3] = 0;
    if (page == 1) patched[496] = 21, patched[497] = 0;
    if (page < 2) spare.SetSpareAreaValues(patched.data(), patched.data() + 512, true, 0, false);
    EXPECT_EQ(ChipPage(*bench_, 1, 39, page), patched) << page;
  }
}

// On a 16-bit bus the pages are built on the image's byte stream with every pair exchanged,
// and exchanged back for the chip.
std::vector<uint8_t> PairsExchanged(std::vector<uint8_t> page) {
  for (size_t i = 0; i + 1 < page.size(); i += 2) std::swap(page[i], page[i + 1]);
  return page;
}

TEST_F(MtkJvrFdm4Test, SixteenBitBusBuildsOnTheExchangedStream) {
  JvrCase c;
  c.g = MtkGeometry(512, kPages, 16);
  Run(c, kBad);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(bench_->Setup(), d);
    const auto phys = [&](uint32_t l) { return NthGood(bad, 0, l); };
    const std::vector<uint8_t> chip = PairsExchanged(ChipPage(*bench_, d, phys(2), kPages - 1));
    std::vector<uint8_t> list = PairsExchanged(image_->PageCopy(2, kPages - 1));
    std::memcpy(list.data() + 8, chip.data() + 8, 4);
    for (uint32_t k = 1; k < 10; ++k) std::memcpy(list.data() + 16 * k + 8, chip.data() + 16 * k + 8, 8);
    std::memcpy(list.data() + 12, "ENFB", 4);
    std::memcpy(list.data() + 160, chip.data() + 160, 4);
    EXPECT_EQ(Le32(chip, 8), phys(9));
    EXPECT_EQ(Le32(chip, 24), phys(5));
    EXPECT_EQ(Le32(chip, 160), 3u);
    EXPECT_EQ(chip, Spared(c.g, list, false, 0)) << d;
    const std::vector<uint8_t> bl = PairsExchanged(ChipPage(*bench_, d, phys(5), 0));
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Le32(bl, 4 * e), phys(6 + e)) << e;
  }
}

struct Refusal {
  const char* name;
  std::function<void(JvrCase&)> change;
  uint32_t code;
  const char* message;
};

class MtkJvrRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(MtkJvrRefusalTest, InitializeRefuses) {
  JvrCase c;
  GetParam().change(c);
  MtkImage image(c.g, 32);
  BenchSetup s = c.Setup(image);
  if (c.extra.count("no partitions")) s.settings.erase("Max Partitions");
  SchemeBench bench(s);
  EXPECT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, GetParam().code);
  EXPECT_EQ(bench.LastAbort()->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Jvr, MtkJvrRefusalTest,
    testing::Values(
        Refusal{"no_partitions", [](JvrCase& c) { c.extra["no partitions"] = 1; }, ERR_RUNTIME,
                "Image Error: Number of Partitions set to 0."},
        Refusal{"seventeen_partitions", [](JvrCase& c) { c.parts.resize(17, Part{20, 1, 0, 0}); }, ERR_RUNTIME,
                "Image Error: Number of Partitions exceeds 16."},
        Refusal{"start_beyond_device", [](JvrCase& c) { c.parts[3].start = 513; }, ERR_RUNTIME,
                "Partition Address exceeds device size."},
        Refusal{"u_image_not_last",
                [](JvrCase& c) {
                  c.feature = 1;
                  c.parts[2].attribute |= BBMgr_MTK_JVR::ATTR_U_IMAGE;
                },
                ERR_RUNTIME, "U-Image is not the last code image"},
        Refusal{"fs_larger_than_device", [](JvrCase& c) { c.fs_blocks = 600; }, ERR_RUNTIME,
                "Image Error: File system blocks exceed device size."},
        Refusal{"small_page",
                [](JvrCase& c) {
                  c.g.main_words = 256;
                  c.g.spare_words = 8;
                },
                ERR_CONFIG, "Page Size is not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MtkJvrV306Test, RotatedPartitionAndFreshRecordsForNewDevices) {
  MtkImage image(MtkGeometry(64, kPages), kFdm5Blocks);
  SchemeBench bench(Fdm5Setup(image, 185, BBMgr_MTK_JVR_V306::ATTR_ROTATE));
  ASSERT_TRUE(bench.Run()) << bench.FailedStep() << " " << (bench.LastAbort() ? bench.LastAbort()->Text() : "");
  EXPECT_TRUE(bench.Faults(false).empty());
  EXPECT_EQ(Translated(bench, 5), (std::vector<uint32_t>{6, 7, 6, 6}));
  EXPECT_EQ(Translated(bench, 6), (std::vector<uint32_t>{7, 8, 7, 7}));
  EXPECT_EQ(Translated(bench, 7), (std::vector<uint32_t>{5, 6, 5, 5}));
  auto* s = static_cast<BBMgr_MTK_JVR_V306*>(bench.Scheme());
  EXPECT_EQ(s->m_dwReMapIndex[1][0].index, 1u) << "data block 41 replaced";
  bench.Host().RunOperation(sim::kHostOpNone, [&] { s->NewDevicesNotify(); });
  const auto* bytes = reinterpret_cast<const uint8_t*>(s->m_dwReMapIndex[1]);
  EXPECT_TRUE(std::all_of(bytes, bytes + 6 * sizeof(BBMgr_MTK_JVR::ReMapRecord), [](uint8_t b) { return b == 0xFF; }));
}

// Feature mode 1 on FDM 4 without a file-system area: seven code partitions, a U-image
// in partition 5 and the B-image in partition 6.
class MtkJvrV306ImagesTest : public testing::Test {
 protected:
  BenchSetup Setup(uint32_t u_at, uint32_t b_at) {
    image_ = std::make_unique<MtkImage>(MtkGeometry(64, kPages), 24);
    JvrCase c;
    c.scheme_id = 185;
    c.g = MtkGeometry(64, kPages);
    c.feature = 1;
    c.parts = {{0, 2, 0, 0}, {2, 2, 0, 0}, {4, 3, 0, 0}, {7, 2, 0, 0}, {9, 2, 0, 0}, {11, 2, 0, 0}, {13, 2, 0, 0}};
    c.parts[u_at].attribute |= BBMgr_MTK_JVR::ATTR_U_IMAGE;
    c.parts[b_at].attribute |= BBMgr_MTK_JVR_V306::ATTR_B_IMAGE;
    c.extra = {{"Ex-Header Block", 0}, {"Ex-Header Addr", 2 * image_->MainBytes()}};
    return c.Setup(*image_);
  }
  std::unique_ptr<MtkImage> image_;
};

TEST_F(MtkJvrV306ImagesTest, UImageBeforeTheBImage) {
  SchemeBench bench(Setup(5, 6));
  ASSERT_TRUE(bench.Run()) << bench.FailedStep() << " " << (bench.LastAbort() ? bench.LastAbort()->Text() : "");
  EXPECT_TRUE(bench.Faults(false).empty());
  // Partitions 3 onwards five good blocks further on.
  const auto phys = [](uint32_t l) { return l < 7 ? l : l + 5; };
  for (uint32_t l = 0; l < 15; ++l) EXPECT_EQ(Translated(bench, l)[0], phys(l)) << l;
  const std::vector<uint8_t> list = ChipPage(bench, 0, 4, 2), image_list = image_->PageCopy(4, 2);
  EXPECT_EQ(Le32(list, 8), 0u);
  EXPECT_EQ(Le32(list, 24), phys(7));
  EXPECT_EQ(Le32(list, 40), phys(9));
  EXPECT_TRUE(std::equal(list.begin() + 48, list.begin() + 64, image_list.begin() + 48)) << "the U-image's record";
  EXPECT_EQ(Le32(list, 72), 0u) << "the B-image's record";
  EXPECT_EQ(Le32(list, 160), 3u);
  const std::vector<uint8_t> space = ChipPage(bench, 0, 4, 1);
  EXPECT_EQ(Le32(space, 4), 2u);
  EXPECT_EQ((std::vector<uint32_t>{Le32(space, 8), Le32(space, 12), Le32(space, 16)}),
            (std::vector<uint32_t>{phys(7), phys(8), phys(8)}));
  for (uint32_t at = 32; at < 56; ++at) EXPECT_EQ(space[at], 0) << at;
  EXPECT_EQ((std::vector<uint32_t>{Le32(space, 128), Le32(space, 132), Le32(space, 136), Le32(space, 140)}),
            (std::vector<uint32_t>{phys(11), phys(12), phys(13), phys(14)}));
  // The ex-header in block 0, page 2: partition 1's blocks from byte 32 (block 0 on).
  const std::vector<uint8_t> ex = ChipPage(bench, 0, 0, 2);
  for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(Le32(ex, 32 + 4 * j), j);
  EXPECT_EQ(Le32(ex, 72), 3u);
}

TEST_F(MtkJvrV306ImagesTest, ImageChecks) {
  for (const auto& [u_at, b_at, message] : std::vector<std::tuple<uint32_t, uint32_t, std::string>>{
           {5, 3, "B-Image is not the last code image"}, {3, 2, "B-Image is not the last code image"}}) {
    SchemeBench bench(Setup(u_at, b_at));
    EXPECT_FALSE(bench.Initialize());
    ASSERT_TRUE(bench.LastAbort());
    EXPECT_EQ(bench.LastAbort()->message, message);
  }
  BenchSetup s = Setup(3, 6);
  s.settings["MTK Partition 6 Attribute"] = 0;  // no B-image: the U-image must be last
  SchemeBench bench(s);
  EXPECT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->message, "U-Image is not the last code image");
}

}  // namespace
}  // namespace bbm_test
