// Scheme 250, "TOVIK UBI Style": the partition table read from the image, data and blank
// blocks mapped per chip, and the erase-counter pages.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ErrorCodes.h"
#include "TablePageSupport.h"
#include "TovikUbiSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/BBMgr_TOVIK_UBI.h"
#include "schemes/device/Bch4Gf14.h"

namespace bbm_test {
namespace {

// The published CRC-32 bit by bit, without its final inversion.
uint32_t Crc(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1u ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

class TovikUbiTest : public testing::Test {
 protected:
  bool Start(const std::vector<UbiPartition>& parts, std::array<std::vector<uint32_t>, 4> bad = {},
             std::set<uint32_t> erased = {}, uint8_t bus = 8) {
    BenchSetup setup;
    setup.scheme_id = 250;
    setup.geometry = Page528(bus, 64, 4, 6);
    setup.image = UbiImage(setup.geometry, parts, erased);
    setup.bad = std::move(bad);
    bench.emplace(setup);
    return bench->Initialize() && bench->PowerUp();
  }
  BBMgr_TOVIKUBI& Scheme() { return *static_cast<BBMgr_TOVIKUBI*>(bench->Scheme()); }
  std::optional<SchemeBench> bench;
};

TEST_F(TovikUbiTest, DataAndBlankBlocksOfAChipWithoutBadBlocks) {
  ASSERT_TRUE(Start({{0, 10, 0, 20, true}}));
  for (uint32_t l = 1; l <= 20; ++l) EXPECT_EQ(Translate(*bench, l)[1], l - 1) << l;
  EXPECT_EQ(Scheme().m_tot_real_img_blks, 11u);
  EXPECT_EQ(Scheme().m_tot_img_blks, 21u);
  EXPECT_FALSE(bench->Host().Selected(1, 0));
  EXPECT_TRUE(bench->Host().Selected(1, 20));
  EXPECT_FALSE(bench->Host().Selected(1, 21));
  // A blank block whose image page holds data gets nothing.
  EXPECT_EQ(PageGet(*bench, 15, 0).For(0), nullptr);
}

TEST_F(TovikUbiTest, BadBlockLeavesTheLastBlankUnmapped) {
  ASSERT_TRUE(Start({{0, 10, 0, 20, true}}, {{{}, {}, {3}, {}}}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  const uint32_t expected[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
  for (uint32_t l = 1; l <= 10; ++l) EXPECT_EQ(Translate(*bench, l)[2], expected[l - 1]) << l;
  for (uint32_t l = 11; l < 20; ++l) EXPECT_EQ(Translate(*bench, l)[2], l) << l;
  EXPECT_EQ(Translate(*bench, 20)[2], 0xFFFFFFFFu);
  EXPECT_EQ(Translate(*bench, 20)[1], 19u);
  EXPECT_TRUE(bench->Host().FailReports().empty());
  const PageAnswer blank = PageGet(*bench, 20, 0);
  EXPECT_EQ(blank.mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(blank.data[2], nullptr);
  EXPECT_EQ(blank.data[1], Scheme().m_EcPageBuf_p[0]);
  EXPECT_EQ(PageGet(*bench, 20, 1).For(1), nullptr);
}

TEST_F(TovikUbiTest, ErasedDataBlockBecomesAnEmptyUbiBlock) {
  ASSERT_TRUE(Start({{0, 10, 0, 20, true}, {10, 4, 30, 6, false}}, {}, {4, 12}));
  EXPECT_EQ(PageGet(*bench, 4, 0).For(0), Scheme().m_EcPageBuf_p[0]);
  for (uint32_t p = 1; p < 4; ++p) EXPECT_EQ(PageGet(*bench, 4, p).For(0), nullptr) << p;
  // Data of a plain partition stays the image's, erased or not; no blank blocks there.
  EXPECT_EQ(PageGet(*bench, 12, 0).For(0), ImagePage(*bench, 12, 0));
  EXPECT_EQ(Translate(*bench, 12)[0], 31u);
  EXPECT_EQ(Scheme().m_Blank_info[1].end, 0u);
  EXPECT_EQ(Scheme().m_Blank_info[0].start, 15u);
}

TEST_F(TovikUbiTest, EraseCounterPageBytes) {
  for (uint8_t bus : {8, 16}) {
    SCOPED_TRACE(bus);
    ASSERT_TRUE(Start({{0, 10, 0, 20, true}}, {}, {}, bus));
    const uint8_t* held = Scheme().m_EcPageBuf_p[0];
    const std::vector<uint8_t> page = bus == 16 ? PairSwapped(held, 528) : Bytes(held, 0, 528);
    std::vector<uint8_t> expected = {0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0,    0x08, 0,    0,    0, 0x10, 0, 0, 0x12, 0x34, 0x56, 0x78};
    expected.resize(60, 0);
    EXPECT_EQ(Bytes(page.data(), 0, 60), expected);
    // The CRC over the header in its published order, stored least significant byte first.
    std::vector<uint8_t> published(expected);
    for (uint32_t i = 0; i < 60; i += 4) std::reverse(published.begin() + i, published.begin() + i + 4);
    EXPECT_EQ(Le32(page.data(), 60), Crc(published));
    EXPECT_EQ(Be32(published.data(), 24), 0x78563412u);
    EXPECT_EQ(Bytes(page.data(), 64, 448), std::vector<uint8_t>(448, 0xFF));
    std::vector<uint8_t> data(page.begin(), page.begin() + 512);
    data.insert(data.end(), 9, 0xFF);
    std::vector<uint8_t> parity(7);
    Bch4Gf14Encode(data.data(), parity.data(), 14, 4224, 4168, 4, 521, 7);
    EXPECT_EQ(Bytes(page.data(), 512, 9), std::vector<uint8_t>(9, 0xFF));
    EXPECT_EQ(Bytes(page.data(), 521, 7), parity);
  }
}

TEST_F(TovikUbiTest, TablesThatCannotBeLaidOut) {
  EXPECT_FALSE(Start({}));
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->message, "Image Error: Number of Partitions set to 0.");
  EXPECT_FALSE(Start({{0, 40, 0, 70, true}}));
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->message, "assert failed: dwEnd < m_img_blocks");
  EXPECT_FALSE(Start({{0, 4, 0, 6, false}, {60, 3, 60, 4, false}}));
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->message, "assert failed: endPart<m_dev_blocks");
}

TEST_F(TovikUbiTest, TooManyBadBlocksFailTheSocket) {
  ASSERT_TRUE(Start({{0, 4, 0, 6, false}}, {{{}, {0, 1, 2}, {}, {}}}));
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "Not enough blocks in partition 0 on SKT 3 \n"), 1u);
}

}  // namespace
}  // namespace bbm_test
