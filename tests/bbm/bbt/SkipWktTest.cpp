// "Skip with WKT": the body skipped from block 0, the last four image blocks on each chip's
// top good blocks, and their descriptor's block numbers moved per chip.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "ecc/Hamming.h"
#include "schemes/bbt/BBMgr_Skip_WKT.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 84;
constexpr uint32_t kN = 58;  // 64 blocks less the budget of 6
constexpr uint32_t kPage = 2112;

class SkipWktTest : public testing::Test {
 protected:
  // The bench on Imx2K(4) with the descriptor in page 0 of the last four image blocks.
  void Start(const DescriptorFields& fields, std::array<std::vector<uint32_t>, 4> bad) {
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = Imx2K(4);
    setup.image = DescriptorImage(setup.geometry, {kN - 4, kN - 3, kN - 2, kN - 1}, 16, fields);
    setup.bad = std::move(bad);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  // DUT d's page 0 of a descriptor block.
  std::vector<uint8_t> Descriptor(uint32_t dut, uint32_t block = kN - 4) {
    const PageAnswer answer = PageGet(*bench, block, 0);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    return Bytes(answer.For(dut), 0, kPage);
  }
  uint32_t Entry(const std::vector<uint8_t>& page, uint32_t n) {
    const uint32_t at = 104 + 48 * n;
    return Le32(page.data(), at < 512 ? at : at + 16);
  }
  std::optional<SchemeBench> bench;
};

TEST_F(SkipWktTest, AChipWithoutBadBlocksGetsItsCountAndCodesOnly) {
  DescriptorFields fields;
  fields.block = 9;
  fields.blocks = {3, 9, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 63};
  Start(fields, {});
  const uint8_t* image = ImagePage(*bench, kN - 4, 0);
  for (uint32_t d = 0; d < 4; ++d) {
    std::vector<uint8_t> expected(image, image + kPage);
    std::memset(expected.data() + 68, 0, 4);
    for (uint32_t s = 0; s < 4; ++s) {
      const uint32_t code = make_ecc_512byte(expected.data() + 528 * s);
      for (uint32_t i = 0; i < 3; ++i) expected[528 * s + 518 + i] = static_cast<uint8_t>(code >> (8 * i));
    }
    EXPECT_EQ(Descriptor(d), expected) << "DUT" << d;
  }
  // Other pages of the descriptor blocks, and the body's pages, are the image's, for all.
  const PageAnswer page1 = PageGet(*bench, kN - 4, 1);
  EXPECT_EQ(page1.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(page1.For(0), ImagePage(*bench, kN - 4, 1));
  EXPECT_EQ(PageGet(*bench, kN - 5, 0).For(3), ImagePage(*bench, kN - 5, 0));
}

TEST_F(SkipWktTest, BadBlocksMoveTheirChipsBlockNumbers) {
  DescriptorFields fields;
  fields.block = 5;
  fields.blocks = {4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 63};
  Start(fields, {{{}, {5, 6}, {}, {}}});
  const std::vector<uint8_t> moved = Descriptor(1);
  EXPECT_EQ(Le32(moved.data(), 52), 7u);
  EXPECT_EQ(Le32(moved.data(), 68), 2u);
  EXPECT_EQ(Entry(moved, 0), 4u);
  EXPECT_EQ(Entry(moved, 1), 8u);
  EXPECT_EQ(Entry(moved, 15), 63u);
  for (uint32_t d : {0u, 2u, 3u}) {
    const std::vector<uint8_t> kept = Descriptor(d);
    EXPECT_EQ(Le32(kept.data(), 52), 5u) << d;
    EXPECT_EQ(Entry(kept, 1), 6u) << d;
  }
  EXPECT_EQ(Translate(*bench, 4), (std::array<uint32_t, 4>{4, 4, 4, 4}));
  EXPECT_EQ(Translate(*bench, 5), (std::array<uint32_t, 4>{5, 7, 5, 5}));
}

TEST_F(SkipWktTest, OnlyTheRisingRunAtTheStartAndTheLastEntryMove) {
  struct Case {
    const char* what;
    std::array<uint32_t, 16> entries;
    std::vector<uint32_t> bad;
    std::array<uint32_t, 16> moved;
  } cases[] = {
      {"a run of three", {10, 20, 30, 0}, {1}, {11, 21, 31, 0}},
      {"the run ends where the next is not larger", {10, 20, 30, 5, 40}, {1}, {11, 21, 31, 5, 40}},
      {"at most fourteen",
       {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 63},
       {2},
       {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 24, 63}},
      {"a bad block at or below an entry moves it, one above does not; an entry at 0 stays", {10, 20}, {15}, {10, 21}},
      {"the last entry counts down from the top",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 63},
       {60, 63},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescriptorFields fields;
    fields.blocks = c.entries;
    Start(fields, {{c.bad, {}, {}, {}}});
    const std::vector<uint8_t> page = Descriptor(0);
    for (uint32_t n = 0; n < 16; ++n) EXPECT_EQ(Entry(page, n), c.moved[n]) << "entry " << n;
    bench.reset();
  }
}

TEST_F(SkipWktTest, ABadTopBlockMovesTheDescriptorBlocksDown) {
  DescriptorFields fields;
  fields.blocks[15] = 63;
  Start(fields, {{{}, {}, {63}, {}}});
  EXPECT_EQ(Translate(*bench, kN - 1), (std::array<uint32_t, 4>{63, 63, 62, 63}));
  EXPECT_EQ(Translate(*bench, kN - 4), (std::array<uint32_t, 4>{60, 60, 59, 60}));
  EXPECT_EQ(Entry(Descriptor(2, kN - 1), 15), 62u);
  EXPECT_EQ(Entry(Descriptor(1, kN - 1), 15), 63u);
}

TEST_F(SkipWktTest, ReadingLeavesTheDescriptorBlocksOutAndSeesTheImage) {
  Start({}, {{{7}, {}, {}, {}}});
  EXPECT_EQ(bench->Scheme()->NumBlocksProgGet(), kN);
  EXPECT_EQ(bench->Scheme()->NumBlocksReadGet(), kN - 4);
  uint8_t* read = nullptr;
  ImagePageInfo info = ImageWindow(const_cast<std::vector<uint8_t>&>(bench->Image()));
  ASSERT_FALSE(bench->Host()
                   .RunOperation(sim::kHostOpNone, [&] { bench->Scheme()->PageDataGetRead(kN - 4, 0, read, info); })
                   .failed);
  EXPECT_EQ(read, ImagePage(*bench, kN - 4, 0));
}

TEST_F(SkipWktTest, TheBodyIsSkippedFromTheGivenStart) {
  Start({}, {{{3, 12}, {}, {}, {}}});
  auto* wkt = static_cast<BBMgr_Skip_WKT*>(bench->Scheme());
  struct Case {
    uint32_t logical, first, phys;
  } cases[] = {{2, 0, 2}, {3, 0, 4}, {11, 0, 13}, {12, 0, 14}, {10, 5, 10}, {12, 5, 13}, {12, 13, 12}};
  for (const Case& c : cases) {
    std::array<uint32_t, 4> phys{};
    ASSERT_FALSE(bench->Host()
                     .RunOperation(sim::kHostOpNone, [&] { wkt->BlockNumTranslate(c.logical, phys.data(), c.first); })
                     .failed);
    EXPECT_EQ(phys[0], c.phys) << c.logical << " from " << c.first;
    EXPECT_EQ(phys[1], c.logical);
  }
}

TEST_F(SkipWktTest, HandsTheEngineItsMarkTable) {
  Start({}, {});
  ASSERT_TRUE(bench->Scheme()->HasSpecialBBmark());
  const uint16_t* table = bench->Scheme()->GetSpecialBBmark();
  std::vector<uint16_t> expected(55, 0);
  expected[0] = expected[53] = 3;
  expected[54] = 15;
  EXPECT_EQ(std::vector<uint16_t>(table, table + 55), expected);
}

TEST(SkipWktRefusals, GeometriesAndMemory) {
  const Geometry x16 = Wide(Imx2K(4));
  Geometry small = Imx2K(4);
  small.main_words = 512, small.spare_words = 16;
  Geometry few = Imx2K(4);
  few.img_blocks = 3;
  const auto fail_above = [](uint32_t bytes) {
    return [bytes](sim::HostConfig& c) { c.mem_fail_above_bytes = bytes; };
  };
  ExpectRefusals(
      kId,
      {
          {"16-bit bus", x16, {}, {}, "Initialize", ERR_RUNTIME, "device data width specified niether 16 nor 8!?"},
          {"small pages", small, {}, {}, "Initialize", ERR_RUNTIME, "Not supported NAND GEOMETRY "},
          {"fewer image blocks than the descriptor",
           few,
           {},
           {},
           "Initialize",
           ERR_RUNTIME,
           "Not supported NAND GEOMETRY "},
          {"page buffers refused",
           Imx2K(4),
           {},
           fail_above(4096),
           "Initialize",
           ERR_RUNTIME,
           "Allocation of WKT Failed."},
      },
      {"clean", Imx2K(4), {}, {}, "", 0, nullptr}, {"BBMgr_Skip_WKT: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test
