// Schemes 99 and 157 on a small image: the code area on each socket's good blocks (157:
// with budgets), the list page or the FOTA pages, the block list of the first flagged
// partition, the FDM 4 region, and the required settings.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ErrorCodes.h"
#include "MtkTestSupport.h"
#include "schemes/mtk/MTKSpareECC.h"

namespace bbm_test {
namespace {

const std::array<std::vector<uint32_t>, 4> kBad = {{{}, {3, 40}, {1, 32}, {6, 7, 100}}};

// A list record's block (bytes 8..11).
void FotaSuperBlockHeaderRecord(std::vector<uint8_t>& page, uint32_t k, uint32_t block) {
  for (uint32_t i = 0; i < 4; ++i) page[16 * k + 8 + i] = static_cast<uint8_t>(block >> 8 * i);
}

std::vector<uint8_t> SparedA(const Geometry& g, std::vector<uint8_t> page, bool alternate, uint32_t value) {
  return WithSpare(g, MTK_SPARE_FAMILY_A, std::move(page), alternate, value);
}

class MtkFamilyATest : public testing::Test {
 protected:
  void Run(const MtkACase& c) {
    image_ = std::make_unique<MtkImage>(c.g, 44);
    BenchSetup s = c.Setup(*image_);
    s.bad = kBad;
    bench_ = std::make_unique<SchemeBench>(s);
    RunClean(*bench_);
  }
  std::set<uint32_t> Bad(uint32_t d) const { return {kBad[d].begin(), kBad[d].end()}; }
  std::unique_ptr<MtkImage> image_;
  std::unique_ptr<SchemeBench> bench_;
};

TEST_F(MtkFamilyATest, Scheme99ListPageBlockListAndRegion) {
  MtkACase c;
  Run(c);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(d);
    const auto phys = [&](uint32_t l) { return NthGood(bad, 0, l); };
    for (uint32_t l = 0; l < 12; ++l) EXPECT_EQ(Translated(*bench_, l)[d], phys(l)) << d << " " << l;
    const std::vector<uint8_t> boot = ChipPage(*bench_, d, phys(0), 0);
    for (uint32_t rec = 0; rec < 8; ++rec) EXPECT_EQ(Le16(boot, 64 * rec + 50), phys(1)) << rec;
    // List page: three listed partitions, "ENFB" for partition 1 only, a 16-bit count.
    std::vector<uint8_t> list = image_->PageCopy(2, kPages - 1);
    for (uint32_t k = 0; k < 10; ++k) FotaSuperBlockHeaderRecord(list, k, k < 3 ? phys(std::vector<uint32_t>{2, 5, 9}[k]) : 0);
    std::memcpy(list.data() + 12, "ENFB", 4);
    list[160] = 3, list[161] = 0;
    EXPECT_EQ(ChipPage(*bench_, d, phys(2), kPages - 1), SparedA(c.g, list, false, 0)) << d;
    // Partition 1 carries its block list: relative blocks 1..3 on page 0.
    const std::vector<uint8_t> bl = ChipPage(*bench_, d, phys(2), 0);
    for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(Le32(bl, 4 * e), phys(3 + e)) << e;
    EXPECT_EQ(ChipPage(*bench_, d, phys(2), 1), image_->PageCopy(2, 1));
    // The region from block 32: the pattern block on its first good block, the data after it.
    const uint32_t in_region = static_cast<uint32_t>(std::count_if(bad.begin(), bad.end(), [](uint32_t b) { return b >= 32 && b < 288; }));
    EXPECT_EQ(Translated(*bench_, 42)[d], NthGood(bad, 32, 0));
    for (uint32_t j = 0; j < 10; ++j) EXPECT_EQ(Translated(*bench_, 32 + j)[d], NthGood(bad, 32, 1 + j)) << j;
    std::vector<uint8_t> pattern = image_->PageCopy(42, 0);
    for (const uint32_t at : {64u, 320u}) pattern[at] = static_cast<uint8_t>(12 + in_region), pattern[at + 1] = pattern[at + 2] = pattern[at + 3] = 0;
    EXPECT_EQ(ChipPage(*bench_, d, NthGood(bad, 32, 0), 0), SparedA(c.g, pattern, true, 12 + in_region));
  }
  EXPECT_FALSE(bench_->Host().Selected(1, 12));
  EXPECT_FALSE(bench_->Host().Selected(1, 43));
  EXPECT_TRUE(bench_->Host().Selected(1, 42));
}

TEST_F(MtkFamilyATest, Scheme157FotaPagesAndBudget) {
  MtkACase c;
  c.scheme_id = 157;
  c.parts[2].max = 6;
  Run(c);
  for (uint32_t d = 0; d < 4; ++d) {
    const std::set<uint32_t> bad = Bad(d);
    std::vector<uint32_t> phys(12);
    for (uint32_t l = 0; l < 5; ++l) phys[l] = NthGood(bad, 0, l);
    uint32_t p = phys[4] + 1;
    for (uint32_t l = 5; l < 12; ++l, ++p) {
      if (l == 9) p = phys[5] + 6;
      while (bad.count(p)) ++p;
      phys[l] = p;
    }
    for (uint32_t l = 0; l < 12; ++l) EXPECT_EQ(Translated(*bench_, l)[d], phys[l]) << d << " " << l;
    const std::vector<uint8_t> header = ChipPage(*bench_, d, phys[2], 0);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 31), "MTK_FOTA_SUPER_BLOCK_HEADER_V01");
    const std::vector<uint8_t> space = ChipPage(*bench_, d, phys[2], 1);
    EXPECT_EQ(Le32(space, 4), 2u);
    EXPECT_EQ((std::vector<uint32_t>{Le32(space, 8), Le32(space, 12), Le32(space, 16)}),
              (std::vector<uint32_t>{phys[5], phys[8], phys[5] + 5}));
    EXPECT_EQ((std::vector<uint32_t>{Le32(space, 20), Le32(space, 24), Le32(space, 28)}),
              (std::vector<uint32_t>{phys[9], phys[11], phys[11]}));
    const std::vector<uint8_t> list = ChipPage(*bench_, d, phys[2], 2);
    EXPECT_EQ(Le32(list, 8), phys[5]);
    EXPECT_EQ(Le32(list, 24), phys[9]);
    EXPECT_EQ(std::string(list.begin() + 28, list.begin() + 32), "RESB");
    EXPECT_EQ(Le32(list, 160), 2u);
    // Partition 1's block list is past its table on page 3.
    EXPECT_EQ(ChipPage(*bench_, d, phys[2], 3), image_->PageCopy(2, 3));
  }
}

struct ARefusal {
  const char* name;
  uint32_t scheme_id;
  const char* drop;  // a setting left out
  uint32_t start3;
  const char* message;
};

class MtkFamilyARefusalTest : public testing::TestWithParam<ARefusal> {};

TEST_P(MtkFamilyARefusalTest, InitializeRefuses) {
  MtkACase c;
  c.scheme_id = GetParam().scheme_id;
  c.parts[3].start = GetParam().start3;
  MtkImage image(c.g, 44);
  BenchSetup s = c.Setup(image);
  if (GetParam().drop) s.settings.erase(GetParam().drop);
  SchemeBench bench(s);
  EXPECT_FALSE(bench.Initialize());
  ASSERT_TRUE(bench.LastAbort());
  EXPECT_EQ(bench.LastAbort()->code, ERR_RUNTIME);
  EXPECT_EQ(bench.LastAbort()->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    FamilyA, MtkFamilyARefusalTest,
    testing::Values(ARefusal{"missing_flag", 99, "MTK Partition 5 MFlag", 9, "Missing parameter: MTK Partition 5 MFlag"},
                    ARefusal{"missing_budget", 157, "MTK Partition 16 Max blocks", 9,
                             "Missing parameter: MTK Partition 16 Max blocks"},
                    ARefusal{"missing_version", 157, "Version", 9, "Missing parameter: Version"},
                    ARefusal{"start_beyond_device", 99, nullptr, 513, "Partition Address exceeds device size."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bbm_test
