// "Samsung Windows CE style": each chip's fix-up table in its table block, the replacements
// taken downwards below it, the image shifted by one page, and the table pages' spare codes.
#include <gtest/gtest.h>

#include "SchemeBench.h"
#include "TablePageSupport.h"
#include "ecc/Hamming.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;
constexpr uint32_t kId = 16;

// A 16-bit device of 256 + 8 words per page, 8 pages, at most 20 bad.
Geometry CeDevice(uint32_t blocks = 1024) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = 8;
  g.max_bad_blocks = 20;
  g.main_words = 256;
  g.spare_words = 8;
  return g;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The table slot of block j's entry: slot 0 is the count, 256 main slots and 8 spare per page.
uint32_t SlotOf(uint32_t j) { return j + 1 + (j + 1) / 256 * 8; }

class WinCeFixupTest : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad) {
    BenchSetup setup = SetupFor(kId, CeDevice(), std::move(bad));
    setup.image_blocks = 0;
    setup.geometry.img_blocks = 4;  // a small image: the table block lies beyond it
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    ASSERT_TRUE(bench->PowerUp());
  }
  std::array<uint32_t, 4> Translate(uint32_t logical) {
    uint32_t phys[4];
    bench->Scheme()->BlockNumTranslate(logical, phys);
    return std::to_array(phys);
  }
  // DUT dut's table page t (block page t + 1) of table slot s.
  uint16_t Slot(uint32_t dut, uint32_t s) {
    const PageAnswer answer = PageGet(*bench, 1003, 1 + s / 264, 0);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    return Le16(answer.For(dut) + 2 * (s % 264));
  }
  std::optional<SchemeBench> bench;
};

TEST_F(WinCeFixupTest, ReplacementsGoDownwardsFromBelowTheTableBlock) {
  Start({{{}, {5, 1023}, {7, 1022}, {}}});
  EXPECT_EQ(bench->Scheme()->GetBadBlockMarkOffset(), 2u);
  // The table block's logical number names each chip's table block.
  EXPECT_EQ(Translate(1003), (std::array<uint32_t, 4>{1023, 1022, 1023, 1023}));
  EXPECT_EQ(Translate(5), (std::array<uint32_t, 4>{5, 1021, 5, 5}));
  EXPECT_EQ(Translate(7), (std::array<uint32_t, 4>{7, 7, 1021, 7}));
  // Counts: none; 1023 (table) + 5 + 1023; 7 with the passed 1022, then 1022 again.
  EXPECT_EQ(Slot(0, 0), 0u);
  EXPECT_EQ(Slot(1, 0), 3u);
  EXPECT_EQ(Slot(2, 0), 3u);
  EXPECT_EQ(Slot(0, SlotOf(5)), 0xFFFFu);
  EXPECT_EQ(Slot(1, SlotOf(5)), 1021u);
  EXPECT_EQ(Slot(1, SlotOf(1023)), 1020u);
  EXPECT_EQ(Slot(2, SlotOf(7)), 1021u);
  EXPECT_EQ(Slot(2, SlotOf(1022)), 1020u);
}

TEST_F(WinCeFixupTest, AFullTablePageGetsTheFirstPagesSpareWithItsCode) {
  Start({{{5}, {}, {}, {}}});
  const PageAnswer answer = PageGet(*bench, 1003, 1, 0);
  const uint8_t* page = answer.For(0);
  ASSERT_NE(page, nullptr);
  // Block 254's entry is the last main word of table page 0.
  EXPECT_EQ(Le16(page + 510), 0xFFFFu);
  ByteList spare = Bytes(ImagePage(*bench, 0, 0), 512, 16);
  make_ecc_512(page);
  spare[8] = ecc_gen[0], spare[9] = ecc_gen[1], spare[10] = ecc_gen[2];
  EXPECT_EQ(Bytes(page, 512, 16), spare);
  // The page holding the last entry (block 1023, table page 4) keeps an erased spare.
  const PageAnswer last = PageGet(*bench, 1003, 5, 0);
  EXPECT_EQ(Bytes(last.For(0), 512, 16), ByteList(16, 0xFF));
  // Table block page 0 is the image's first page.
  EXPECT_EQ(Bytes(PageGet(*bench, 1003, 0, 0).For(3), 0, 528), Bytes(ImagePage(*bench, 0, 0), 0, 528));
}

TEST_F(WinCeFixupTest, TheImageIsShiftedByOnePage) {
  Start({});
  EXPECT_EQ(PageGet(*bench, 0, 0).For(0), ImagePage(*bench, 0, 1));
  EXPECT_EQ(PageGet(*bench, 1, 6).For(0), ImagePage(*bench, 1, 7));
  // The last page of a block is the next block's first.
  EXPECT_EQ(PageGet(*bench, 1, 7).For(0), ImagePage(*bench, 2, 0));
}

TEST_F(WinCeFixupTest, TooManyBadBlocksInTheReserveFailTheChip) {
  std::vector<uint32_t> top;
  for (uint32_t b = 1004; b < 1024; ++b) top.push_back(b);
  Start({{{}, {}, top, {}}});
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Number of bad blocks exceeds maximum on dut2"), 1u);
  EXPECT_EQ(Translate(1003)[2], 1003u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Number of bad blocks exceeds maximum on dut4"), 0u);
}

}  // namespace
}  // namespace bbm_test
